// SkinsManager.
#include "core/SkinsManager.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// Loads the skin catalogue and answers questions about it: lookups by name or 1-based index, and
// which skins and glow colours are on offer now. LoadCatalogue parses everything into local lists
// and then moves them into the members, so the lookups see either the previous content or a
// complete new one. Availability is not stored but worked out on each call from the player's
// progress. The order of turretSkins matters, because a skin's index is its place there.
bool ColorsNearlyEqual(const engine::Color& a, const engine::Color& b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  // A single channel may differ by just under 0.00001. One step of an 8-bit channel is about
  // 0.004, so neighbouring hex colours count as different.
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// Accepts the two written forms of a colour and reports anything else through the reader. Fail
// does not return, which is why the last path has no return value.
engine::Color ReadColorValue(const engine::JsonReader& reader) {
  const nlohmann::json& value = reader.Json();
  engine::Color color = engine::Color::white;
  if (value.is_string()) {
    if (!engine::Color::FromHex(value.get<std::string>(), color)) reader.Fail("is not a colour \"#RRGGBB[AA]\"");
    return color;
  }
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    std::vector<float> channels;
    for (const auto& channel : value) {
      if (!channel.is_number()) reader.Fail("needs numbers for a colour");
      channels.push_back(channel.get<float>());
    }
    // Three numbers mean an opaque colour: [0, 1, 0] is read with alpha 1.
    return {channels[0], channels[1], channels[2], channels.size() == 4 ? channels[3] : 1.0f};
  }
  reader.Fail("is not a colour: \"#RRGGBB[AA]\" or [r, g, b(, a)]");
}

engine::Color ReadColorField(const engine::JsonReader& reader, const std::string& field) {
  if (!reader.Has(field)) reader.Fail(field, "is required");
  // The nested reader carries the full path, so an error inside the value names its field: "color"
  // under the path "a" is reported as "a.color".
  return ReadColorValue(engine::JsonReader(reader.Json().at(field), reader.File(),
                                           reader.Path().empty() ? field : reader.Path() + "." + field));
}

SkinsManager* SkinsManager::GetInstance() {
  if (!instance_) {
    SkinsManager* found = engine::World::FindObjectOfType<SkinsManager>(true);
    // A failed search is not remembered, so a manager that appears later is still found by the
    // next call.
    if (!found) return nullptr;
    instance_ = found;
  }
  return instance_.Get();
}

void SkinsManager::Awake() {
  // GetInstance may have registered this very object before it woke, so being registered already
  // does not make it a duplicate.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  // Content in any one list blocks the load, which would otherwise replace all four.
  if (turretSkins.empty() && defaultColors.empty() && defaultEmission.empty() && optionalEmission.empty() &&
      !catalogue_asset.empty())
    LoadCatalogue(catalogue_asset);
}

void SkinsManager::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

bool SkinsManager::LoadCatalogue(const std::string& path) {
  // Must come before the skins are loaded below, so that their asset types are registered by then.
  RegisterSkinAssets();
  std::optional<nlohmann::json> json;
  try {
    json = engine::Resources::LoadJson(path);
    if (!json) {
      engine::Log::Error("Skin catalogue " + path + " is missing");
      return false;
    }
    engine::JsonReader reader(*json, path + ".json");
    std::vector<ScriptableBasicSkin*> skins;
    for (const std::string& skinPath : reader.Strings("turretSkins")) {
      ScriptableBasicSkin* skin = engine::Resources::Load<ScriptableBasicSkin>(skinPath);
      // A missing skin fails the whole catalogue; leaving it out would shift the index of each
      // skin after it.
      if (!skin) reader.Fail("turretSkins", "names no skin at " + skinPath);
      skins.push_back(skin);
    }
    auto colors = [&reader](const char* field) {
      std::vector<engine::Color> list;
      for (const engine::JsonReader& entry : reader.Array(field)) list.push_back(ReadColorValue(entry));
      return list;
    };
    std::vector<engine::Color> skinColors = colors("defaultColors");
    std::vector<engine::Color> glows = colors("defaultEmission");
    std::vector<OptionalColor> optional;
    for (const engine::JsonReader& entry : reader.Array("optionalEmission"))
      optional.push_back({entry.RequiredString("campaign"), ReadColorField(entry, "color")});
    // The members change from here on, after the last step that can report a bad asset, so a
    // failed load keeps the old lists.
    turretSkins = std::move(skins);
    defaultColors = std::move(skinColors);
    defaultEmission = std::move(glows);
    optionalEmission = std::move(optional);
    return true;
  } catch (const engine::AssetError& error) {
    engine::Log::Error(std::string("Skin catalogue not loaded: ") + error.what());
    return false;
  }
}

// Null entries are skipped, and the first of two skins with the same name wins.
ScriptableBasicSkin* SkinsManager::GetSkinByName(const std::string& name) const {
  for (ScriptableBasicSkin* skin : turretSkins)
    if (skin && skin->name == name) return skin;
  return nullptr;
}

ScriptableBasicSkin* SkinsManager::GetSkinByIndex(uint8_t index) const {
  // Index 1 is turretSkins[0]; 0 stands for no skin, and an index past the end also gives null.
  if (index == 0 || index > turretSkins.size()) return nullptr;
  return turretSkins[index - 1u];
}

std::optional<std::string> SkinsManager::GetNameByIndex(uint8_t index) const {
  ScriptableBasicSkin* skin = GetSkinByIndex(index);
  if (!skin) return std::nullopt;
  return skin->name;
}

uint8_t SkinsManager::GetIndexByName(const std::string& name) const {
  // The limit keeps i + 1 within a byte: place 254 gives 255, and later skins cannot be addressed.
  for (size_t i = 0; i < turretSkins.size() && i < 255; ++i)
    if (turretSkins[i] && turretSkins[i]->name == name) return static_cast<uint8_t>(i + 1);
  return 0;
}

std::vector<std::string> SkinsManager::SkinNames() const {
  std::vector<std::string> names;
  // A null entry gives an empty name instead of being dropped, so positions still match the
  // indices.
  for (ScriptableBasicSkin* skin : turretSkins) names.push_back(skin ? skin->name : std::string());
  return names;
}

bool SkinsManager::IsColorAvailable(const engine::Color& color) const {
  return std::find(defaultColors.begin(), defaultColors.end(), color) != defaultColors.end();
}

bool SkinsManager::IsEmissionAvailable(const engine::Color& color) const {
  if (std::find(defaultEmission.begin(), defaultEmission.end(), color) != defaultEmission.end()) return true;
  return std::any_of(optionalEmission.begin(), optionalEmission.end(), [&color](const OptionalColor& optional) {
    // A glow colour from a locked level is refused even if it matches exactly.
    return optional.IsAvailable() && ColorsNearlyEqual(optional.color, color);
  });
}

std::optional<std::vector<ScriptableBasicSkin*>> SkinsManager::GetAvailableSkins() const {
  std::vector<ScriptableBasicSkin*> available;
  for (ScriptableBasicSkin* skin : turretSkins)
    if (skin && skin->GetCheck()) available.push_back(skin);
  if (available.empty()) return std::nullopt;
  return available;
}

std::vector<engine::Color> SkinsManager::GetAvailableEmission() const {
  // Works on a copy, so unlocked colours never enter defaultEmission. They follow the defaults in
  // list order, and a colour present in both lists appears twice.
  std::vector<engine::Color> list = defaultEmission;
  for (const OptionalColor& optional : optionalEmission)
    if (optional.IsAvailable()) list.push_back(optional.color);
  return list;
}

std::optional<std::vector<ScriptableBasicSkin*>> SkinsManager::GetNotifySkins() const {
  std::vector<ScriptableBasicSkin*> list;
  // NeedToNotify ignores progress, so IsAvailable is needed to keep locked skins out. Nothing is
  // marked here: the same skins come back until SetNotified is called on them.
  for (ScriptableBasicSkin* skin : turretSkins)
    if (skin && skin->NeedToNotify() && skin->IsAvailable()) list.push_back(skin);
  if (list.empty()) return std::nullopt;
  return list;
}

}  // namespace spacetd
