// PlayerScoreUI: a second-campaign score row that unfolds into the entry's ship.
#include "campaign2/PlayerScoreUI.h"

#include <algorithm>

#include "campaign2/ScriptableModulesShop.h"
#include "campaign2/ShipModule.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "frontend/UnscaledTimer.h"
#include "platform/storage/Resources.h"
#include "platform/ui/RichText.h"

namespace spacetd {

// Fills one score row from a DreamloPlayer and moves it between a folded and an unfolded height.
// Init copies the entry and writes the texts. A tap travels through the shared OnClick event to
// the subscribed rows, so the tapped row toggles while another open row folds. A single progress
// number, applied by AnimateUI, drives the border, arrow, height and icon containers. Icons are
// made when an unfold finds none and are destroyed once a fold has run to its end.
engine::Event<PlayerScoreUI*> PlayerScoreUI::OnClick;

namespace {
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* own = text.Get()) own->text = value;
}
}  // namespace

// The round is stored from zero: round 9 with accuracy 87 gives "#10 <sprite=6>87%".
std::string PlayerScoreUI::AccuracyText(const DreamloPlayer& entry) {
  return "#" + std::to_string(entry.round + 1) + " <sprite=6>" + std::to_string(entry.accuracy) + "%";
}

void PlayerScoreUI::Awake() {
  // The event is static and outlives the row, so the subscription is made with this as its owner
  // and OnDestroy can remove it by that owner.
  OnClick.Subscribe([this](PlayerScoreUI* row) { OnRowClick(row); }, this);
  // A shop set beforehand is kept. If the load finds nothing, BuildIcons skips the modules and
  // still handles the turrets.
  if (!shopModules) shopModules = engine::Resources::TryLoad<ScriptableModulesShop>(ScriptableModulesShop::kPath);
}

void PlayerScoreUI::OnDestroy() { OnClick.UnsubscribeOwner(this); }

// The position counts from zero and the shown number from one. The fields are set before InitTexts
// reads them, and the row is activated last, when its texts are ready.
void PlayerScoreUI::Init(int position, bool highlight, const DreamloPlayer& entry) {
  index = position + 1;
  light = highlight;
  player = entry;
  InitTexts();
  gameObject()->SetActive(true);
}

void PlayerScoreUI::InitTexts() {
  if (engine::GameObject* flash = objFlash.Get()) flash->SetActive(light);
  SetText(textNumber, std::to_string(index) + ".");
  SetText(textPlayer, engine::RichText::Escape(player.nickName));
  SetText(textAccuracy, AccuracyText(player));
  SetText(textKills, "<sprite=7>" + std::to_string(player.killed));
  SetText(textScores, "<sprite=8>" + std::to_string(player.score));
}

void PlayerScoreUI::OnEnable() {
  opened = false;
  if (engine::Image* border = imageBorder.Get()) borderColor_ = border->color;
  // Icons of an earlier showing are dropped, so the next unfold finds none and decodes the current
  // player.
  DestroyIcons();
  AnimateUI(0);
}

// Sets the whole look from p alone, 0 being folded and 1 unfolded. With heights 40 and 120, p =
// 0.5 gives a height of 80, the arrow at -45 degrees and icons at half their height.
void PlayerScoreUI::AnimateUI(float p) {
  progress = p;
  if (engine::Image* border = imageBorder.Get()) {
    engine::Color color = borderColor_;
    // Scaled from the remembered colour: multiplying the border's own alpha would compound from
    // frame to frame.
    color.a = borderColor_.a * p;
    border->color = color;
  }
  if (engine::RectTransform* arrow = rectArrow.Get()) arrow->transform()->SetLocalRotation(engine::Quat::Euler(0, 0, -90 * p));
  float height = minHeight + std::clamp(p, 0.0f, 1.0f) * (maxHeight - minHeight);
  if (engine::RectTransform* rect = myRect.Get()) rect->SetSizeDelta({rect->sizeDelta().x, height});
  // The layout element gets the same height, so a parent layout makes room for the row as it
  // grows.
  if (auto* element = GetComponent<engine::LayoutElement>()) element->SetPreferredHeight(height);
  for (auto* container : {&rectModules, &rectTurrets})
    if (engine::RectTransform* own = container->Get()) own->transform()->SetLocalScale(engine::Vector3(1, p, 1));
}

void PlayerScoreUI::OnRowClick(PlayerScoreUI* row) {
  // A closed row ignores taps on other rows. An open one goes on to fold, whichever row was
  // tapped.
  if (row != this && !opened) return;
  // The running animation must stop first, or two routines would both write progress and the
  // height.
  StopRoutine(animation_);
  opened = !opened;
  animation_ = StartRoutine(opened ? Unfold() : Fold());
}

engine::Routine PlayerScoreUI::Unfold() {
  // A fold cut short by a tap never reached DestroyIcons, so module icons may still be there and
  // are used again.
  if (CountModuleIcons() == 0) BuildIcons();
  UnscaledTimer timer;
  timer.Activate(animationTime);
  while (timer.IsActive()) {
    co_await engine::Wait::EndOfFrame();
    AnimateUI(timer.Progress());
  }
  // Ends at exactly 1, whatever fraction the last timed frame showed.
  AnimateUI(1);
}

engine::Routine PlayerScoreUI::Fold() {
  // Kept in a local because AnimateUI overwrites progress each frame. Starting from 0.4 with an
  // animationTime of 0.5, the fold takes 0.2 seconds and shows 0.2 halfway through.
  float from = progress;
  UnscaledTimer timer;
  timer.Activate(from * animationTime);
  while (timer.IsActive()) {
    co_await engine::Wait::EndOfFrame();
    AnimateUI((1 - timer.Progress()) * from);
  }
  AnimateUI(0);
  // Destroyed only after the last step, so the icons shrink together with the row.
  DestroyIcons();
}

// Modules back to front: the first character is the front module, the last the back one.
void PlayerScoreUI::BuildIcons() {
  StuffLevelUI* moduleTemplate = prefabModule.Get();
  engine::RectTransform* modules = rectModules.Get();
  const std::string& codes = player.modules;
  // The index is tested before it is decremented, so the unsigned counter is valid in the body and
  // an empty code string gives no icons.
  for (size_t i = codes.size(); i-- > 0;) {
    // For "ABC", C is looked up as Back, B as Middle and A as Forward. A single character counts
    // as Forward because that test comes first.
    EModuleType kind = i == 0 ? EModuleType::Forward : i + 1 == codes.size() ? EModuleType::Back : EModuleType::Middle;
    ShipModule* known = shopModules ? shopModules->GetModuleByCode(kind, codes[i]) : nullptr;
    // A code the shop doesn't know is left out and the rest are still shown.
    if (!known || !moduleTemplate || !modules) continue;
    engine::GameObject* copy = engine::Instantiate(moduleTemplate->gameObject(), &modules->gameObject()->transform(), false);
    copy->GetComponent<StuffLevelUI>()->UpdateStuff(known->icon, known->gameObject()->name, known->gameObject()->name);
  }
  StuffLevelUI* turretTemplate = prefabTurret.Get();
  engine::RectTransform* turrets = rectTurrets.Get();
  TurretLibrary* library = TurretLibrary::GetInstance();
  for (char code : player.turrets) {
    UpgradeTurret* known = nullptr;
    if (library)
      for (const auto& entry : library->turretList)
        if (UpgradeTurret* turret = entry.Get(); turret && turret->uniqueChar == std::string(1, code)) known = turret;
    if (!known || !turretTemplate || !turrets) continue;
    engine::GameObject* copy = engine::Instantiate(turretTemplate->gameObject(), &turrets->gameObject()->transform(), false);
    copy->GetComponent<StuffLevelUI>()->UpdateStuff(known->icon, known->gameObject()->name, known->LocalizationName());
  }
}

void PlayerScoreUI::DestroyIcons() {
  for (auto* container : {&rectModules, &rectTurrets}) {
    engine::RectTransform* own = container->Get();
    if (!own) continue;
    engine::Transform& parent = own->gameObject()->transform();
    // Runs backwards because DestroyImmediate removes the child at once and shifts the ones after
    // it.
    for (int i = parent.childCount(); i-- > 0;) {
      engine::GameObject* child = parent.GetChild(i)->gameObject();
      // The templates may sit inside the containers and must survive, since later icons are copied
      // from them.
      if ((prefabModule && child == prefabModule->gameObject()) || (prefabTurret && child == prefabTurret->gameObject())) continue;
      engine::DestroyImmediate(child);
    }
  }
}

int PlayerScoreUI::CountModuleIcons() const { return static_cast<int>(ModuleIcons().size()); }

std::vector<std::string> PlayerScoreUI::ModuleIcons() const {
  std::vector<std::string> names;
  engine::RectTransform* own = rectModules.Get();
  if (!own) return names;
  engine::Transform& parent = own->gameObject()->transform();
  for (int i = 0; i < parent.childCount(); ++i) {
    engine::GameObject* child = parent.GetChild(i)->gameObject();
    // The template is no icon. Counting it would make Unfold believe the icons are already built.
    if (prefabModule && child == prefabModule->gameObject()) continue;
    names.push_back(child->name);
  }
  return names;
}

int PlayerScoreUI::CountTurretIcons() const {
  engine::RectTransform* own = rectTurrets.Get();
  if (!own) return 0;
  int count = 0;
  engine::Transform& parent = own->gameObject()->transform();
  for (int i = 0; i < parent.childCount(); ++i)
    if (!prefabTurret || parent.GetChild(i)->gameObject() != prefabTurret->gameObject()) ++count;
  return count;
}

}  // namespace spacetd
