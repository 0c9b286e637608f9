// DarkFader: the loading screen's routines and its template.
#include "frontend/DarkFader.h"

#include <algorithm>
#include <cmath>

#include "frontend/DarkLoader.h"
#include "frontend/LanguageManager.h"
#include "frontend/UnscaledTimer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"

namespace spacetd {

namespace {

// Covers a scene change with a picture that dissolves in and out. Initiate picks the tip and the
// picture; Prepare resets the widgets and sets the label prefix that SetBar needs, so it has to
// run before loading starts. StartLoading then loads a scene itself, while StartNetworkLoading
// follows the progress DarkLoader reports. Both routines end in ClickContinue, at once or through
// the Continue button, and that starts FadeOut, which destroys the overlay.
constexpr float kLoadedProgress = 0.9f;  // a held load is complete here
constexpr float kBarStep = 0.1f;         // seconds between bar updates
const char* const kSlice = "_SliceAmount";

/// Shows a tint at once; the button's own transitions only follow changes of its state.
void ShowTint(engine::Button* button, const engine::Color& tint) {
  // Without a target graphic the button's own image takes the tint.
  engine::Graphic* face = button->targetGraphic ? button->targetGraphic.Get() : button->image();
  if (face) face->CrossFadeColor(tint, 0, true, true);
}

// Rounds down, so 0.999 still reads 99% and 100% appears only at a full 1.
std::string Percent(float value) { return std::to_string(static_cast<int>(std::floor(std::clamp(value, 0.0f, 1.0f) * 100))) + "%"; }

// Points into the current language item. Null, for no language or a group other than 0 and 1,
// leaves the tip empty.
const LanguageProfileTips* TipsFor(int tipGroup) {
  const LanguageItem* language = LanguageManager::currentLanguage.get();
  if (!language) return nullptr;
  if (tipGroup == 0) return &language->tipsProfile;
  if (tipGroup == 1) return &language->tipsProfile2;
  return nullptr;
}

}  // namespace

void DarkFader::Awake() {
  // SetSlice may already have made the material; it is then kept.
  if (engine::Image* background = image.Get(); background && !mat)
    mat = engine::Material::Create("UI/Dissolve", background->material);
  if (engine::Button* next = button.Get()) next->onClick.Subscribe([this] { ClickContinue(); }, this);
}

// Follows the game's speed, but switches to real time while the time scale is 0, so that fades
// still finish in a paused game.
float DarkFader::GameDelta() {
  return engine::Time::timeScale() > 0 ? engine::Time::deltaTime() : engine::Time::unscaledDeltaTime();
}

float DarkFader::SliceAmount() const { return mat ? mat->GetFloat(kSlice) : 1.0f; }

// Amount 0 is the full picture and 1 is none of it: 0.25 leaves the picture at alpha 0.75.
void DarkFader::SetSlice(float amount) {
  if (!mat && image) mat = engine::Material::Create("UI/Dissolve", image->material);
  if (mat) mat->SetFloat(kSlice, amount);
  // The interface drawing has no dissolve pass: the picture fades by the same amount instead.
  if (engine::Image* background = image.Get()) background->color.a = 1 - amount;
}

void DarkFader::Initiate(int tipGroup) {
  engine::Text* tip = textTip.Get();
  // Cleared first, so no earlier tip survives when the group has none.
  if (tip) tip->text.clear();
  const std::vector<std::string>* backgrounds = tipGroup == 0 ? &listBackground : tipGroup == 1 ? &listBackground2 : nullptr;
  if (const LanguageProfileTips* tips = TipsFor(tipGroup); tips && tip) {
    tip->text = tips->GetTip();
    tip->fontSize = tips->tipsFontSize;
  }
  // With no list or an empty one, the picture already set stays.
  if (backgrounds && !backgrounds->empty() && image)
    image->sprite = (*backgrounds)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(backgrounds->size())))];
  // Hidden until ShowTipAndBar, halfway through the appearance.
  if (tip) tip->gameObject()->SetActive(false);
}

void DarkFader::Prepare() {
  if (engine::Slider* bar = slider.Get()) {
    bar->SetValueWithoutNotify(0);
    bar->gameObject()->SetActive(false);
  }
  // Fully dissolved: the appearance starts from nothing.
  SetSlice(1);
  if (engine::Button* next = button.Get()) {
    // The button shows nothing until the scene is ready.
    next->colors.normalColor.a = next->colors.disabledColor.a = 0;
    next->SetInteractable(false);
    ShowTint(next, next->colors.disabledColor);
  }
  const LanguageProfileMenu& texts = LanguageManager::MenuTexts();
  txtLoading = texts.txtLoading + ": ";
  if (engine::Text* label = textButton.Get()) {
    label->fontSize = texts.buttonFontSize;
    label->font = LanguageManager::FontFor(false);
    label->text = txtLoading + "0%";
    label->SetEnabled(false);
  }
  if (engine::Text* tip = textTip.Get()) tip->font = LanguageManager::FontFor(false);
  // Activated last, when the widgets already have their starting state.
  gameObject()->SetActive(true);
}

void DarkFader::StartLoading() { StartRoutine(AppearAndLoad()); }

void DarkFader::StartNetworkLoading() { StartRoutine(NetworkAppear()); }

void DarkFader::ShowTipAndBar() {
  if (engine::Text* tip = textTip.Get()) {
    tip->gameObject()->SetActive(true);
    // The tip writes itself in over the second half of the appearance.
    tip->SetCanvasAlpha(0);
    tip->CrossFadeAlpha(1, appearTime * 0.5f, true);
  }
  if (engine::Slider* bar = slider.Get()) bar->gameObject()->SetActive(true);
  if (engine::Text* label = textButton.Get()) label->SetEnabled(true);
}

// The bar is set without notifying, since this is display and not input.
void DarkFader::SetBar(float value) {
  if (engine::Slider* bar = slider.Get()) bar->SetValueWithoutNotify(value);
  if (engine::Text* label = textButton.Get()) label->text = txtLoading + Percent(value);
}

void DarkFader::HideBarAndShowResult() {
  if (engine::Slider* bar = slider.Get()) bar->gameObject()->SetActive(false);
  if (engine::Text* label = textButton.Get()) {
    label->SetEnabled(true);
    // With autofade the label keeps its last percentage, because ClickContinue follows
    // immediately.
    if (!autofade) label->text = LanguageManager::MenuTexts().txtCompleted;
  }
}

// Loads only after the screen has fully appeared, so the work of loading cannot disturb the
// dissolve.
engine::Routine DarkFader::AppearAndLoad() {
  UnscaledTimer appear;
  appear.Activate(appearTime);
  bool shown = false;
  while (appear.IsActive()) {
    float progress = appear.Progress();
    SetSlice(1 - progress);
    if (!shown && progress >= 0.5f) {
      ShowTipAndBar();
      shown = true;
    }
    co_await engine::Wait::NextFrame();
  }
  // A short appearTime or one long frame can end the loop before any pass sees the halfway point.
  if (!shown) ShowTipAndBar();
  SetSlice(0);

  UnscaledTimer minimum;
  if (useMinLoadTime) minimum.Activate(minLoadTime);
  operation = engine::SceneManager::LoadSceneAsync(engine::SceneManager::BuildIndexOf(SceneName));
  // Holds the finished scene back until ClickContinue allows it to activate.
  operation->allowSceneActivation = false;
  // A scene that cannot load counts as loaded: the screen then dissolves back to the scene it
  // covers instead of hanging at 0 %.
  auto loaded = [this] { return operation->failed || operation->progress >= kLoadedProgress; };
  if (operation->failed) engine::Log::Error("Loading screen: no scene \"" + SceneName + "\"");
  // Both the load and the minimum time must be over.
  while (!loaded() || minimum.IsActive()) {
    float load = operation->progress;
    // The bar shows whichever is further: with the minimum time at 0.4 and the load at 0.7 it
    // reads 70%.
    SetBar(useMinLoadTime ? std::max(minimum.Progress(), load) : load);
    co_await engine::Wait::RealSeconds(kBarStep);
  }
  // A held load stops short of 1, so the full bar is set explicitly and stays for one step.
  SetBar(1);
  co_await engine::Wait::RealSeconds(kBarStep);
  HideBarAndShowResult();
  if (autofade)
    ClickContinue();
  else
    StartRoutine(ButtonAnimation());
}

engine::Routine DarkFader::NetworkAppear() {
  float elapsed = 0;
  bool shown = false;
  for (;;) {
    float level = DarkLoader::LevelLoadingProgress();
    // A fast load shortens the appearance: at 0.2 of appearTime with the level at 0.6, progress is
    // 0.6. A zero appearTime counts as complete and avoids the division.
    float progress = std::max(level, appearTime > 0 ? std::min(elapsed / appearTime, 1.0f) : 1.0f);
    SetSlice(1 - progress);
    SetBar(level);
    if (!shown && progress >= 0.5f) {
      ShowTipAndBar();
      shown = true;
    }
    if (progress >= 1) break;
    co_await engine::Wait::NextFrame();
    elapsed += GameDelta();
  }
  if (!shown) ShowTipAndBar();
  SetSlice(0);
  // The screen is opaque by now; only the level's progress is still awaited.
  while (DarkLoader::LevelLoadingProgress() < 1) {
    SetBar(DarkLoader::LevelLoadingProgress());
    co_await engine::Wait::NextFrame();
  }
  SetBar(1);
  for (float waited = 0; waited < kBarStep; waited += GameDelta()) co_await engine::Wait::NextFrame();
  HideBarAndShowResult();
  // The network path does not wait for the Continue button, whatever autofade says.
  ClickContinue();
}

engine::Routine DarkFader::ButtonAnimation() {
  engine::Button* next = button.Get();
  if (!next) co_return;
  // Enabled before the fade-in, so the button can be pressed while it is still appearing.
  next->SetInteractable(true);
  float length = appearTime * 0.5f;
  for (float elapsed = 0;; elapsed += GameDelta()) {
    // Runs over half of appearTime; a zero length gives full alpha on the first pass.
    float alpha = length > 0 ? std::min(elapsed / length, 1.0f) : 1.0f;
    // Fetched again after every wait, as the button may be gone by then.
    if (engine::Button* still = button.Get()) {
      still->colors.normalColor.a = alpha;
      ShowTint(still, still->colors.normalColor);
    }
    if (alpha >= 1) co_return;
    co_await engine::Wait::NextFrame();
  }
}

void DarkFader::ClickContinue() {
  // The dissolve starts only once, even if the button is pressed repeatedly.
  if (fadingOut_) return;
  fadingOut_ = true;
  // The network path has no operation of its own, hence the null test.
  if (operation && !operation->isDone) operation->allowSceneActivation = true;
  if (engine::Button* next = button.Get()) {
    // It keeps its look as it turns inactive, and fades with the tip.
    next->colors.disabledColor.a = next->colors.normalColor.a;
    next->SetInteractable(false);
  }
  // The scene shows through as the screen dissolves: a tap on it (the button under the old
  // Continue, say) reaches the scene, not the fading screen.
  for (engine::Graphic* graphic : GetComponentsInChildren<engine::Graphic>(true)) graphic->raycastTarget = false;
  StartRoutine(FadeOut());
}

engine::Routine DarkFader::FadeOut() {
  // Taken once, so that each frame's alpha is computed afresh and does not build on the previous
  // one.
  engine::Color tipColor = textTip ? textTip->color : engine::Color::white;
  float half = fadeTime * 0.5f;
  for (float elapsed = 0; elapsed < fadeTime; elapsed += GameDelta()) {
    SetSlice(elapsed / fadeTime);
    // The texts fade twice as fast as the picture: with fadeTime 1, at 0.25 s the picture has
    // alpha 0.75 and the texts 0.5; at 0.5 s the texts are gone.
    float alpha = 1 - std::min(half > 0 ? elapsed / half : 1.0f, 1.0f);
    if (engine::Text* tip = textTip.Get()) tip->color = tipColor.WithAlpha(alpha);
    if (engine::Text* label = textButton.Get()) label->color = tipColor.WithAlpha(alpha);
    // With autofade the button was never faded in, so its tint stays at alpha 0.
    if (engine::Button* next = button.Get(); next && !autofade) {
      next->colors.disabledColor.a = alpha;
      ShowTint(next, next->colors.disabledColor);
    }
    co_await engine::Wait::NextFrame();
  }
  SetSlice(1);
  // The whole hierarchy above the fader goes, not just its own object; DoneFading is called before
  // that is requested.
  engine::GameObject* overlay = gameObject()->root();
  DarkLoader::DoneFading();
  engine::Destroy(overlay);
}

// [SECTION] Template

namespace {

// Anchors on opposite corners with no extra size make the rectangle fill its parent.
engine::RectTransform* Stretch(engine::GameObject* object) {
  auto* rect = engine::RectTransform::Of(object);
  rect->SetAnchors({0, 0}, {1, 1});
  rect->SetSizeDelta({0, 0});
  rect->SetAnchoredPosition({0, 0});
  return rect;
}

// Equal anchors pin the object to one point of its parent and leave its size alone: {0.5, 0} with
// {0, 190} is 190 units above the bottom centre.
void PlaceAt(engine::GameObject* object, engine::Vector2 anchor, engine::Vector2 position) {
  auto* rect = engine::RectTransform::Of(object);
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
}

}  // namespace

// Builds the screen in code and hands the widgets to the fader's references, which the routines
// work through.
engine::GameObject* BuildDarkFaderTemplate() {
  auto* root = engine::RectTransform::Create("DarkFader", nullptr);
  engine::GameObject* screen = root->gameObject();
  Stretch(screen);
  auto* fader = screen->AddComponent<DarkFader>();

  engine::Image* background = engine::UIFactory::CreatePanel(screen, "Background", engine::Color(0.02f, 0.03f, 0.08f, 1));
  fader->image = background;

  engine::Text* tip = engine::UIFactory::CreateText(screen, "Tip", "", {1100, 240});
  PlaceAt(tip->gameObject(), {0.5f, 0.5f}, {0, 60});
  tip->alignment = engine::ETextAnchor::MiddleCenter;
  tip->color = engine::Color(0.85f, 0.9f, 1.0f, 1);
  tip->raycastTarget = false;
  fader->textTip = tip;

  engine::Slider* bar = engine::UIFactory::CreateSlider(screen, "Bar", {800, 18});
  PlaceAt(bar->gameObject(), {0.5f, 0}, {0, 190});
  bar->SetInteractable(false);
  // Without a transition, the non-interactive bar is not tinted as disabled.
  bar->transition = engine::ETransition::None;
  for (engine::Image* part : bar->gameObject()->GetComponentsInChildren<engine::Image>(true)) {
    if (part->gameObject()->name == "Fill") part->color = engine::Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
    if (part->gameObject()->name == "Background") part->color = engine::Color(1, 1, 1, 0.15f);
    if (part->gameObject()->name == "Handle") part->gameObject()->SetActive(false);
  }
  fader->slider = bar;

  engine::Button* next = engine::UIFactory::CreateButton(screen, "Continue", "", {640, 100});
  PlaceAt(next->gameObject(), {0.5f, 0}, {0, 95});
  if (auto* face = next->gameObject()->GetComponent<engine::Image>()) face->color = engine::Color(0.15f, 0.3f, 0.55f, 1);
  fader->button = next;
  fader->textButton = next->gameObject()->GetComponentInChildren<engine::Text>(true);
  // The same colour as the tip, because FadeOut fades both texts from the tip's colour.
  fader->textButton->color = tip->color;
  fader->textButton->alignment = engine::ETextAnchor::MiddleCenter;
  // Taps pass through the label to the button's face.
  fader->textButton->raycastTarget = false;
  return screen;
}

}  // namespace spacetd
