// SkinsManager: the scene's skin catalogue: the skins, the skin colours and glow colours always
// offered and the glow colours that completed levels unlock. Skins and colours travel as their
// 1-based place in these lists, one byte each, 0 meaning none.
//
// Its content is the asset "Skins/SkinCatalogue":
//   {"turretSkins": ["Skins/Gold", ...], "defaultColors": ["#FF0000", [0, 1, 0, 1], ...],
//    "defaultEmission": [...], "optionalEmission": [{"campaign": "Levels/Level02", "color": "#FF00FF"}]}
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/OptionalColor.h"
#include "core/ScriptableMaterialSkin.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class SkinsManager : public engine::Component {
  ENGINE_COMPONENT(SkinsManager)
 public:
  std::vector<ScriptableBasicSkin*> turretSkins;
  std::vector<engine::Color> defaultColors;
  std::vector<engine::Color> defaultEmission;
  std::vector<OptionalColor> optionalEmission;
  /// Where the lists are read from when the manager wakes with empty lists; empty for nowhere.
  std::string catalogue_asset = "Skins/SkinCatalogue";

  /// The registered catalogue; found in the scene on first use.
  static SkinsManager* GetInstance();

  ScriptableBasicSkin* GetSkinByName(const std::string& name) const;
  ScriptableBasicSkin* GetSkinByIndex(uint8_t index) const;
  std::optional<std::string> GetNameByIndex(uint8_t index) const;
  uint8_t GetIndexByName(const std::string& name) const;
  /// Every skin's name in list order (the byte forms of turret records use it).
  std::vector<std::string> SkinNames() const;
  bool IsColorAvailable(const engine::Color& color) const;
  bool IsEmissionAvailable(const engine::Color& color) const;
  /// The skins whose check passes; none when there are none.
  std::optional<std::vector<ScriptableBasicSkin*>> GetAvailableSkins() const;
  const std::vector<engine::Color>& GetAvailableColors() const { return defaultColors; }
  std::vector<engine::Color> GetAvailableEmission() const;
  const std::vector<OptionalColor>& OptionalEmission() const { return optionalEmission; }
  const std::vector<engine::Color>& DefaultEmission() const { return defaultEmission; }
  /// The available skins still to announce; none when there are none.
  std::optional<std::vector<ScriptableBasicSkin*>> GetNotifySkins() const;

  /// Fills the lists from a catalogue asset; false (and a log line) when it is missing or malformed.
  bool LoadCatalogue(const std::string& path);

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<SkinsManager> instance_;
};

/// The engine's colour equality: the squared distance over the four channels below 1e-10.
bool ColorsNearlyEqual(const engine::Color& a, const engine::Color& b);
/// A colour from "#RRGGBB[AA]" or [r, g, b(, a)].
engine::Color ReadColorValue(const engine::JsonReader& reader);
/// The colour in the reader's field.
engine::Color ReadColorField(const engine::JsonReader& reader, const std::string& field);

}  // namespace spacetd
