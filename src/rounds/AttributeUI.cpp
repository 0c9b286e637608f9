// AttributeUI.
#include "rounds/AttributeUI.h"

#include <cstdio>

#include "core/TurretLibrary.h"
#include "frontend/LanguageManager.h"
#include "rounds/UpgradeWindow.h"

namespace spacetd {

namespace {

// Fills attribute rows, either buyable or read-only with the full upgrade range. ShowCaption
// writes the common part and stores the attribute and its limit; BarMax takes the bar's length
// from these, so it has to run before the bars are filled. A click buys through UpgradeWindow,
// refills the row from the attribute as it now stands, and asks the window to refresh the total
// damage. The small helpers skip references that are not set, so a row may lack some of its parts.
void Show(const engine::Ref<engine::GameObject>& part, bool shown) {
  if (engine::GameObject* object = part.Get()) object->SetActive(shown);
}

// Components are switched through the object they sit on; a GameObject reference takes the plain
// overload.
template <class T>
void Show(const engine::Ref<T>& part, bool shown) {
  if (T* found = part.Get()) found->gameObject()->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* found = label.Get()) found->text = text;
}

void SetFill(const engine::Ref<engine::Image>& image, float value) {
  if (engine::Image* found = image.Get()) found->SetFillAmount(value);
}

// A bar share of a value against the bar's length; nothing for a bar without length.
float Share(float value, float max) { return max > 0 ? value / max : 0; }

std::string Signed(float value, bool positive) { return (positive ? "+" : "") + AttributeUI::Format(value); }

}  // namespace

std::string AttributeUI::Format(float value) {
  // Large enough for the widest finite float: a sign, 39 digits, the point, two decimals and the
  // terminator make 44 characters.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  return buffer;
}

bool AttributeUI::ShowCaption(const UpgradeAttr& attribute, const std::string& name, const TurretStat* limit) {
  gameObject()->SetActive(attribute.isEnabled);
  // False tells the caller to stop, so a hidden row keeps its earlier contents and stored
  // attribute.
  if (!attribute.isEnabled) return false;
  attr = attribute;
  attrName = name;
  hasLimit = limit != nullptr;
  // The number is copied, so the row does not depend on the limit's lifetime after this call.
  limitMax = limit ? limit->maxValue : 0;
  if (engine::Text* label = caption.Get()) label->font = LanguageManager::FontFor(false);
  SetText(caption, name + ": " + Format(attribute.CurrentValue()));
  return true;
}

void AttributeUI::UpdateData(const UpgradeAttr& attribute, const std::string& name, int upgradeId,
                             const TurretStat* limit, UpgradeWindow* window) {
  if (!ShowCaption(attribute, name, limit)) return;
  // ClickUpgrade relies on these two: the id selects what to buy, and the window is the one
  // refreshed afterwards.
  index = upgradeId;
  owner = window;
  SetFill(indicatorCurrent, attribute.IndicatorValue(BarMax()));
  SetFill(indicatorAdd, attribute.IndicatorAddValue(BarMax()));
  // At the top level there is no next step to offer, so the increase is blanked, both prices are
  // hidden and the button is locked.
  bool top = attribute.HasMaxLevel();
  float increase = attribute.UpgradeValue() - attribute.CurrentValue();
  SetText(textAddValue, top ? std::string() : Signed(increase, increase > 0));
  Show(credits, !top);
  SetText(textCredits, std::to_string(attribute.UpgradeCost()));
  // A level that costs no crystals shows no crystal price at all.
  Show(crystals, !top && attribute.UpgradeCrystals() > 0);
  SetText(textCrystals, std::to_string(attribute.UpgradeCrystals()));
  if (engine::Button* button = buttonUpgrade.Get()) button->SetInteractable(!top);
  gameObject()->name = name;
}

void AttributeUI::UpdateTotalDamage(const UpgradeAttr& dps, const UpgradeAttr& damage, const UpgradeAttr& fireRate,
                                    const TurretStat& limit, int barrels) {
  gameObject()->SetActive(true);
  // An enabled dps attribute is counted per barrel, so 5 with 2 barrels gives 10; otherwise damage
  // times fire rate is used, so 4 at 2.5 also gives 10.
  float value = dps.isEnabled ? dps.CurrentValue() * static_cast<float>(barrels)
                              : damage.CurrentValue() * fireRate.CurrentValue();
  SetText(caption, LanguageManager::GameTexts().txtTotalDamage + ": " + Format(value));
  SetFill(indicatorCurrent, Share(value, limit.maxValue));
  // The row is a sum of other attributes and cannot be bought, so whatever belongs to a purchase
  // is hidden.
  Show(indicatorAdd, false);
  Show(credits, false);
  Show(crystals, false);
  Show(buttonUpgrade, false);
  SetText(textAddValue, "");
  gameObject()->name = kTotalDamageName;
}

void AttributeUI::UpdateMaxData(const UpgradeAttr& attribute, const std::string& name, const TurretStat& limit) {
  if (!ShowCaption(attribute, name, &limit)) return;
  SetFill(indicatorCurrent, attribute.IndicatorValue(BarMax()));
  SetFill(indicatorAdd, attribute.IndicatorMaxUpgradeValue(BarMax()));
  float increase = attribute.UpgradeValue() - attribute.CurrentValue();
  SetText(textAddValue, Signed(attribute.maxValue - attribute.minValue, increase > 0));
  gameObject()->name = name;
}

void AttributeUI::UpdateMaxTotalDamage(const UpgradeAttr& dps, const UpgradeAttr& damage, const UpgradeAttr& fireRate,
                                       const TurretStat& limit, int barrels) {
  gameObject()->SetActive(true);
  // base comes from the minimum values and full from the maximum ones, by the same two routes as
  // UpdateTotalDamage.
  float base = 0, full = 0;
  if (dps.isEnabled) {
    base = dps.minValue * static_cast<float>(barrels);
    full = dps.maxValue * static_cast<float>(barrels);
  } else {
    base = damage.minValue * fireRate.minValue;
    full = damage.maxValue * fireRate.maxValue;
  }
  SetText(caption, LanguageManager::GameTexts().txtTotalDamage + ": " + Format(base));
  SetFill(indicatorCurrent, Share(base, limit.maxValue));
  SetFill(indicatorAdd, Share(full, limit.maxValue));
  // The text gives the gain while the bar marks the end value: 10 rising to 25 reads "+15.00" with
  // the bar at 25.
  SetText(textAddValue, "+" + Format(full - base));
  gameObject()->name = kTotalDamageName;
}

// Each row binds its own button when it first shows, so the copies of one template each buy
// their own attribute.
void AttributeUI::Awake() {
  engine::Button* button = buttonUpgrade.Get();
  if (!button) return;
  // The handler captures a Ref instead of this, so a click arriving after the row is gone does
  // nothing.
  engine::Ref<AttributeUI> self = this;
  button->onClick.Subscribe([self] {
    if (AttributeUI* row = self.Get()) row->ClickUpgrade();
  });
}

void AttributeUI::ClickUpgrade() {
  // A refused purchase changes nothing, so the row is left as it is.
  if (!UpgradeWindow::ClickUpgrade(index)) return;
  // attr is a copy from the last fill, so the attribute is fetched again to show the new level.
  if (const UpgradeAttr* now = UpgradeWindow::SelectedAttribute(index)) {
    // Only the limit's maximum was stored, so the full entry is looked up again, and only for rows
    // that had one.
    const TurretStat* limit = hasLimit ? UpgradeWindow::Limit(index) : nullptr;
    UpdateData(*now, attrName, index, limit, owner.Get());
  }
  if (UpgradeWindow* window = owner.Get()) window->UpdateTotalDamage();
}

}  // namespace spacetd
