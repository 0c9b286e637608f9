// MinLevelFilter.
#include "core/MinLevelFilter.h"

#include "core/GameModes.h"
#include "core/ScriptableBasicSkin.h"
#include "platform/storage/JsonReader.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

bool MinLevelFilter::IsActive() const {
  if (!IsFirstCampaign()) return true;
  LevelLibrary* library = LevelLibrary::GetInstance();
  std::string level = LevelNameOf(minLevel);
  int index = -1;
  if (library)
    for (size_t i = 0; i < library->levelList.size(); ++i)
      if (library->levelList[i] && library->levelList[i]->name == level) {
        index = static_cast<int>(i);
        break;
      }
  return index <= WaveSpawner::maxLevelIndex;
}

void MinLevelFilter::Load(const engine::JsonReader& reader) { minLevel = reader.RequiredString("minLevel"); }

}  // namespace spacetd
