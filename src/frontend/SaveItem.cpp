// SaveItem.
#include "frontend/SaveItem.h"

#include "core/SoundManager.h"
#include "core/TurretLibrary.h"
#include "frontend/LanguageManager.h"
#include "frontend/LoadGame.h"
#include "frontend/SaveSystem.h"
#include "frontend/SaveSystem2.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "rounds/DefeatWindow.h"

namespace spacetd {

namespace {
// The catalogue's icon of a turret; a generic turret mark until turrets carry icons of their own.
const char* const kTurretIcon = "InlineSprites/gem";
}  // namespace

// An autosave ignores any name stored with it: roundFinished alone picks between the two texts.
// The texts are fetched on each call, so a label made earlier keeps the language it was made in. A
// manual save with a null name gives an empty label.
std::string SaveItem::Label(const PlayerStateBase& save) {
  if (!save.autoSave) return save.name.value_or("");
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  return save.roundFinished ? texts.txtAfterFinish : texts.txtBeforeStart;
}

// The stored level and round count from 0, so level 2 and round 4 named "Base" read "3 - 5 Base".
// With a dynSpawner the level part is empty and the same save reads " - 5 Base".
std::string SaveItem::Title(const PlayerState& save) {
  std::string level = save.dynSpawner ? std::string() : std::to_string(save.level + 1);
  return level + " - " + std::to_string(save.round + 1) + " " + Label(save);
}


// The handlers read state when clicked, not here, so FillData may run after the buttons are bound.
void SaveItem::Awake() {
  if (engine::Button* load = buttonLoad.Get()) load->onClick.Subscribe([this] { LoadSave(); }, this);
  if (engine::Button* remove = buttonDelete.Get()) remove->onClick.Subscribe([this] { DeleteSave(); }, this);
}

// A null save leaves the row, and the record its buttons act on, as they were. Each widget is
// optional, so a template may lack some of them.
void SaveItem::FillData(const PlayerStatePtr& save) {
  if (!save) return;
  state = save;
  const std::string label = Label(*save);
  gameObject()->name = label + " " + save->dateTime.value_or("");
  if (engine::Text* nick = textNickName.Get()) nick->text = engine::RichText::Escape(save->nickName.value_or(""));
  if (engine::GameObject* shield = imageShield.Get()) shield->SetActive(save->dynSpawner != nullptr);
  if (engine::Text* name = textName.Get()) name->text = engine::RichText::Escape(Title(*save));
  if (engine::Text* date = textDate.Get()) date->text = save->dateTime.value_or("");
  if (engine::Text* credits = textCredits.Get()) credits->text = std::to_string(save->credits);
  if (engine::Text* crystals = textCrystals.Get()) crystals->text = std::to_string(save->crystals);

  // Stands in for a null turret list, so that the loop below runs the same way and hides every
  // icon. It must outlive slots, which only refers to it.
  const std::vector<TurretStatePtr> none;
  const std::vector<TurretStatePtr>& slots = save->listTurrets ? *save->listTurrets : none;
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  // The icons set the count, not the slots: with six icons and four slots, the last two icons get
  // a null turret and are hidden, while turrets past the last icon are not shown.
  for (size_t i = 0; i < listIcons.size(); ++i) {
    engine::Image* icon = listIcons[i].Get();
    if (!icon) continue;
    const TurretState* turret = i < slots.size() ? slots[i].get() : nullptr;
    // The order matters: each test guards the dereference after it. A turret whose name the
    // catalogue does not find counts as unknown, like an empty slot.
    const bool known = turret && turret->isEnabled && turret->turretName && catalogue &&
                       catalogue->GetTurretByName(*turret->turretName);
    icon->gameObject()->SetActive(known);
    if (!known) continue;
    icon->sprite = kTurretIcon;
    if (i < listLevels.size())
      if (engine::Text* level = listLevels[i].Get()) level->text = std::to_string(turret->GetLevel());
  }
}

void SaveItem::LoadSave() {
  SoundManager::GetInstance()->PlayButtonClick();
  // A row inside the defeat window loads while the game is stopped: normal time first.
  if (engine::GameObject* window = defeatWindow.Get()) {
    // With the component, Return takes care of leaving the defeat window; a window object without
    // it only gets the time scale set here.
    if (auto* defeat = window->GetComponent<DefeatWindow>())
      defeat->Return();
    else
      engine::Time::SetTimeScale(1);
  }
  LoadGame* menu = loadMenu.Get();
  if (!menu) return;
  menu->Load(state);
}

// The record is deleted first, while the row still holds it; then the row removes only itself, and
// the list is not rebuilt.
void SaveItem::DeleteSave() {
  SoundManager::GetInstance()->PlayButtonClick();
  SaveSystem::DeleteSave(state);
  engine::Destroy(gameObject());
}

}  // namespace spacetd
