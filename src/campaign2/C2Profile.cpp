// C2Profile.
#include "campaign2/C2Profile.h"

#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileGame.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

void C2Profile::Load(const engine::JsonReader& reader) {
  profileName = reader.RequiredString("name");
  title = reader.String("title", profileName);
  maxRounds = reader.Int("maxRounds", maxRounds);
  if (maxRounds < 1) reader.Fail("maxRounds", "must be at least 1");
  nextCampaign = reader.String("nextCampaign", "");
  minRoundForModules = reader.Int("minRoundForModules", minRoundForModules);
  wavePoints = reader.Float("wavePoints", wavePoints);
  wavePointsInc = reader.Float("wavePointsInc", wavePointsInc);
  if (!(wavePoints > 0)) reader.Fail("wavePoints", "must be above 0");
  // Waves are bought in ships' points: a kind worth nothing, or no kind at all, would never fill one.
  std::vector<engine::JsonReader> entries = reader.RequiredArray("ships");
  if (entries.empty()) reader.Fail("ships", "must name at least one kind of ship");
  ships.clear();
  for (const engine::JsonReader& entry : entries) {
    C2ShipProfile kind;
    kind.ship = entry.RequiredString("ship");
    kind.shipPoints = entry.Float("shipPoints", kind.shipPoints);
    kind.chance = entry.Float("chance", kind.chance);
    if (!(kind.shipPoints > 0)) entry.Fail("shipPoints", "must be above 0");
    if (!(kind.chance >= 0)) entry.Fail("chance", "must not be negative");
    ships.push_back(kind);
  }
}

std::string C2Profile::GetName(int round) const {
  return title + ", " + LanguageManager::GameTexts().titleRound + " #" + std::to_string(round + 1);
}

}  // namespace spacetd
