// SkinElement and ColorElement.
#include "rounds/SkinElements.h"

#include "frontend/TabButton.h"
#include "rounds/UpgradeWindow.h"

namespace spacetd {

// [SECTION] Skins

// Each element binds its own tab when it first shows, so copies of one element choose their own.
void SkinElement::Awake() {
  // A tab already assigned is kept; otherwise the element looks for one on its own object, and
  // without either it stays unclickable.
  if (!button) button = GetComponent<TabButton>();
  TabButton* tab = button.Get();
  if (!tab) return;
  engine::Ref<SkinElement> self = this;
  tab->onClick.Subscribe([self] {
    if (SkinElement* element = self.Get()) element->Click();
  });
}

void SkinElement::SetSkin(UpgradeWindow* window, ScriptableBasicSkin* shown, const std::string& icon) {
  upgradeWindow = window;
  skin = shown;
  if (engine::Image* image = iconImage.Get()) image->sprite = icon;
}

void SkinElement::Select() {
  if (TabButton* tab = button.Get()) tab->Select();
}

void SkinElement::Click() {
  if (UpgradeWindow* owner = upgradeWindow.Get()) owner->SelectSkin(skin);
}

// [SECTION] Colours

void ColorElement::Awake() {
  if (!button) button = GetComponent<TabButton>();
  TabButton* tab = button.Get();
  if (!tab) return;
  engine::Ref<ColorElement> self = this;
  tab->onClick.Subscribe([self] {
    ColorElement* element = self.Get();
    if (!element) return;
    // The flag is read at the click, not when subscribing, so it may be set after Awake.
    if (element->emissionChoice)
      element->SelectEmission();
    else
      element->Click();
  });
}

void ColorElement::SetColor(UpgradeWindow* owner, bool none, const engine::Color& color) {
  window = owner;
  noColor = none;
  skinColor = color;
  // A "no colour" entry draws its icon untinted in white, while skinColor still keeps the colour
  // passed in.
  if (engine::Image* image = iconImage.Get()) image->color = none ? engine::Color::white : color;
  // Only the mark left by Hide is cleared; the object's active state is not changed here.
  wasHided_ = false;
}

void ColorElement::Hide() {
  wasHided_ = true;
  gameObject()->SetActive(false);
}

void ColorElement::SetIcon(const std::string& icon) {
  if (engine::Image* image = iconImage.Get()) image->sprite = icon;
}

void ColorElement::Select() {
  if (TabButton* tab = button.Get()) tab->Select();
}

void ColorElement::Click() {
  // The flag travels with the colour so the window can tell "no colour" from a real white.
  if (UpgradeWindow* owner = window.Get()) owner->SelectColor(noColor, skinColor);
}

void ColorElement::SelectEmission() {
  // Emission passes the colour alone, so noColor has no effect on this path.
  if (UpgradeWindow* owner = window.Get()) owner->SelectEmission(skinColor);
}

}  // namespace spacetd
