// AttributeUI: one row of a turret's or the station's attribute: its caption with the current
// value, a bar with the current value and the value after the next level, the next level's
// increase and price, and the button that buys that level. The shop shows the same rows
// read-only, with the whole upgrade range on the bar.
#pragma once
#include <string>

#include "core/UpgradeAttr.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace spacetd {

struct TurretStat;
class UpgradeWindow;

class AttributeUI : public engine::Component {
  ENGINE_COMPONENT(AttributeUI)
 public:
  /// The object name of the total damage row.
  static constexpr const char* kTotalDamageName = "Total damage";

  // [SECTION] Scene wiring
  engine::Ref<engine::Text> caption;
  engine::Ref<engine::Image> indicatorCurrent;  ///< filled: the current value
  engine::Ref<engine::Image> indicatorAdd;      ///< filled: the value after the next level
  engine::Ref<engine::Text> textAddValue;
  engine::Ref<engine::GameObject> credits, crystals;
  engine::Ref<engine::Text> textCredits, textCrystals;
  engine::Ref<engine::Button> buttonUpgrade;

  // [SECTION] Run-time
  /// What the row shows, as it was when filled.
  UpgradeAttr attr;
  std::string attrName;
  int index = -1;  ///< upgrade id
  bool hasLimit = false;
  float limitMax = 0;  ///< the catalogue's highest value of the attribute
  engine::Ref<UpgradeWindow> owner;

  /// A buyable row: hidden for a disabled attribute.
  void UpdateData(const UpgradeAttr& attribute, const std::string& name, int upgradeId, const TurretStat* limit,
                  UpgradeWindow* window);
  /// The turret's damage per second now, against the catalogue's range.
  void UpdateTotalDamage(const UpgradeAttr& dps, const UpgradeAttr& damage, const UpgradeAttr& fireRate,
                         const TurretStat& limit, int barrels);
  /// Read-only: the value at level 0 and the whole upgrade range.
  void UpdateMaxData(const UpgradeAttr& attribute, const std::string& name, const TurretStat& limit);
  void UpdateMaxTotalDamage(const UpgradeAttr& dps, const UpgradeAttr& damage, const UpgradeAttr& fireRate,
                            const TurretStat& limit, int barrels);
  /// Bound to the row's button: buys the next level of what the upgrade window shows.
  void ClickUpgrade();

  /// A value with two decimals.
  static std::string Format(float value);

  void Awake() override;

 private:
  bool ShowCaption(const UpgradeAttr& attribute, const std::string& name, const TurretStat* limit);
  float BarMax() const { return hasLimit ? limitMax : attr.maxValue; }
};

}  // namespace spacetd
