// ColorWidget: editing, previewing and applying the ship's two colours.
#include "campaign2/ColorWidget.h"

#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "core/SoundManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace spacetd {

namespace {
void Click() {
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayButtonClick();
}
}  // namespace

// No square root is taken, since only closeness matters. One step of an 8-bit channel, 1/255,
// gives about 1.5e-5 and counts as a difference, while rounding noise from the HSV round trip can
// pass as equal.
bool ColorWidget::SameColor(const engine::Color& a, const engine::Color& b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

void ColorWidget::InitInstance() {
  instance_ = this;
  // Hide also resets the ship's colours, so a closed widget must not run it at each close-all.
  Campaign2::OnCloseAll.Subscribe([this] {
    if (IsShown()) Hide();
  }, this);
  if (engine::Slider* h = sliderH.Get()) h->onValueChanged.Subscribe([this](float v) { OnHChanged(v); }, this);
  if (engine::Slider* s = sliderS.Get()) s->onValueChanged.Subscribe([this](float v) { OnSChanged(v); }, this);
  if (engine::Slider* v = sliderV.Get()) v->onValueChanged.Subscribe([this](float x) { OnVChanged(x); }, this);
}

bool ColorWidget::IsShown() const {
  engine::GameObject* own = panel.Get();
  return own && own->activeSelf();
}

bool ColorWidget::ApplyUsable() const {
  engine::Button* apply = butApply.Get();
  return apply && apply->interactable();
}

void ColorWidget::SetApplyUsable(bool usable) {
  if (engine::Button* apply = butApply.Get()) apply->SetInteractable(usable);
}

// Editing starts from the colours last applied, with no button selected. The sliders stay hidden
// until Select fills them from one of the two colours.
void ColorWidget::Open() {
  selectedButton = EColorButton::None;
  if (ModuleController* ship = ModuleController::Instance()) {
    colorMain = ship->appliedMainColor;
    colorSecondary = ship->appliedSecondaryColor;
  }
  UpdateColorButtons();
  if (engine::GameObject* sliders = paletteObject.Get()) sliders->SetActive(false);
  SetApplyUsable(false);
  if (engine::GameObject* own = panel.Get()) own->SetActive(true);
}

void ColorWidget::Select(EColorButton button) {
  Click();
  selectedButton = button;
  InitSliders(button == EColorButton::Main ? colorMain : colorSecondary);
  ModuleController* ship = ModuleController::Instance();
  bool custom = ship && (!SameColor(colorMain, ship->defaultMainColor) || !SameColor(colorSecondary, ship->defaultSecondaryColor));
  // This must follow InitSliders: sliders that move run Changed, which enables Apply. The final
  // word is whether either colour differs from the ship's defaults.
  SetApplyUsable(custom);
}

void ColorWidget::InitSliders(const engine::Color& color) {
  float h = 0, s = 0, v = 0;
  // The parameter may refer to colorMain or colorSecondary, which the slider handlers below
  // overwrite, so all three values are taken before the first slider moves. In-between colours mix
  // new and old values; the last slider that moves completes the right one.
  engine::Color::RGBToHSV(color, h, s, v);
  // Each slider that changes runs its handler, as a player's move would.
  if (engine::Slider* slider = sliderH.Get()) slider->SetValue(h);
  if (engine::Slider* slider = sliderS.Get()) slider->SetValue(s);
  if (engine::Slider* slider = sliderV.Get()) slider->SetValue(v);
  if (engine::GameObject* sliders = paletteObject.Get()) sliders->SetActive(true);
}

// A negative argument means "take this one from its slider". OnHChanged(0.5) passes (0.5, -1, -1),
// so the hue is the new one and saturation and value are read back.
void ColorWidget::Changed(float h, float s, float v) {
  engine::Slider* hs = sliderH.Get();
  engine::Slider* ss = sliderS.Get();
  engine::Slider* vs = sliderV.Get();
  if (h < 0) h = hs ? hs->value() : 0;
  if (s < 0) s = ss ? ss->value() : 0;
  if (v < 0) v = vs ? vs->value() : 0;
  SetApplyUsable(true);
  engine::Color color = engine::Color::HSVToRGB(h, s, v);
  color.a = 1;
  if (selectedButton == EColorButton::Main) colorMain = color;
  if (selectedButton == EColorButton::Secondary) colorSecondary = color;
  if (selectedButton == EColorButton::None) return;
  UpdateColorButtons();
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return;
  if (selectedButton == EColorButton::Main)
    ship->SetMainColor(colorMain);
  else
    ship->SetSecondaryColor(colorSecondary);
}

void ColorWidget::UpdateColorButtons() {
  if (engine::Image* image = imageMain.Get()) image->color = colorMain;
  if (engine::Image* image = imageSecondary.Get()) image->color = colorSecondary;
}

void ColorWidget::Defaults() {
  Click();
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return;
  ship->SetDefaultColors();
  colorMain = ship->defaultMainColor;
  colorSecondary = ship->defaultSecondaryColor;
  UpdateColorButtons();
  // The sliders follow the default of the colour being edited; otherwise the next small move would
  // rebuild that colour from the old slider positions.
  if (selectedButton != EColorButton::None)
    InitSliders(selectedButton == EColorButton::Main ? colorMain : colorSecondary);
  SetApplyUsable(true);
}

void ColorWidget::Apply() {
  Click();
  // Applying comes before Hide, because Hide returns the ship to its applied colours and would
  // otherwise drop the edit.
  if (ModuleController* ship = ModuleController::Instance()) ship->ApplyColors();
  SetApplyUsable(false);
  Hide();
}

void ColorWidget::Close() {
  Click();
  Hide();
}

void ColorWidget::Hide() {
  if (engine::GameObject* own = panel.Get()) own->SetActive(false);
  if (ModuleController* ship = ModuleController::Instance()) ship->ResetColors();
}

void ColorWidget::OnDestroy() {
  // The event is static and outlives the widget, and its handler holds this object's pointer.
  Campaign2::OnCloseAll.UnsubscribeOwner(this);
  if (instance_.Get() == this) instance_ = nullptr;
}

}  // namespace spacetd
