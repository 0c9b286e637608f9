// ScriptableBasicSkin: the base of the turret skins, designer assets of the "Skins" folder. A skin
// is a replacement material set that becomes available once a campaign level has been completed,
// or from the start for a starter skin (check type 0), so a new player has skins to pick; a
// material skin may be tinted and carries its own glow (emission) colour.
//
//   {"type": "ScriptableMaterialSkin", "completeCampaign": "Levels/Level01", "canSelectEmission": true,
//    "iconDefault": "skin_gold", "iconColored": "skin_gold_tint", "tileEmission": false,
//    "matDefault": {"shader": "Standard", "color": "#D9A441", "colors": {"_EmissionColor": "#FFB000"}},
//    "matColored": {...}}
#pragma once
#include <string>

#include "platform/math/Color.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class TurretSkin;

/// What makes a skin available: nothing (a starter skin) or a completed campaign level.
enum class ESkinCheck { Always = 0, CampaignLevel = 1 };

/// The level asset path of a completion condition ("Levels/Level01") read as the level's name.
std::string LevelNameOf(const std::string& levelPath);
/// Whether the level's completion key is stored.
bool WasLevelCompleted(const std::string& levelPath);

class ScriptableBasicSkin : public engine::ScriptableObject {
 public:
  ESkinCheck checkType = ESkinCheck::CampaignLevel;
  /// The level asset whose completion unlocks the skin; empty for never.
  std::string completeCampaign;
  bool canSelectEmission = false;
  std::string iconDefault;
  std::string iconColored;

  virtual void Apply(TurretSkin& skin, bool useColor) { (void)skin, (void)useColor; }
  virtual void Revert(TurretSkin& skin) { (void)skin; }
  virtual engine::Color GetEmissionColor() const { return engine::Color::white; }

  /// A starter skin: always. A level skin in the first campaign: whether the level's place in the
  /// level list is below the furthest level reached (false without a level list); elsewhere:
  /// whether the level was completed.
  bool GetCheck() const;
  bool IsAvailable() const { return GetCheck(); }
  /// A campaign-level skin the player's notifier has not announced yet ("skin_" + name).
  bool NeedToNotify() const;
  void SetNotified();

  void Load(const engine::JsonReader& reader) override;
};

/// Registers the skin classes with the asset registry (once).
void RegisterSkinAssets();

}  // namespace spacetd
