// A language read from its file.
#include "frontend/LanguageItem.h"

#include "platform/storage/Resources.h"

namespace spacetd {

void LanguageItem::Load(const engine::JsonReader& reader) {
  // Each profile gets only its own object, so equal key names in two profiles do not clash. The
  // two tips profiles share one type and differ only by the object they read.
  menuProfile.Load(reader.Object("menuProfile"));
  forgeProfile.Load(reader.Object("forgeProfile"));
  gameProfile.Load(reader.Object("gameProfile"));
  campaign2.Load(reader.Object("campaign2"));
  tipsProfile.Load(reader.Object("tipsProfile"));
  tipsProfile2.Load(reader.Object("tipsProfile2"));
  noticesProfile.Load(reader.Object("noticesProfile"));
}

std::shared_ptr<LanguageItem> LanguageItem::FromAsset(const std::string& path) {
  std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
  if (!json) return nullptr;
  auto item = std::make_shared<LanguageItem>();
  // The item is handed out only after all its profiles are filled, so an exception on the way
  // leaves the caller no half-read language.
  item->Load(engine::JsonReader(*json, path + ".json"));
  return item;
}

}  // namespace spacetd
