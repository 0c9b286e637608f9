// SaveItem2: a second-campaign save row of the load list.
#include "campaign2/SaveItem2.h"

#include "campaign2/ScriptableModulesShop.h"
#include "campaign2/ShipModule.h"
#include "core/SerializableColor.h"
#include "core/SoundManager.h"
#include "frontend/LoadGame.h"
#include "frontend/SaveItem.h"
#include "frontend/SaveSystem2.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Sprites.h"

namespace spacetd {

// Shows one saved campaign as a row and passes its button clicks on to loading or deleting.
// FillData stores the save, writes the texts and colours, and ends in BuildModules, which reuses
// the row's module icons, adds missing ones and destroys the surplus. UpdateStuff fills a single
// icon and activates it, and that active flag is how BuildModules and ShownModules tell icons in
// use from spare ones.
void StuffLevelUI::UpdateStuff(const std::string& sprite, const std::string& name, const std::string& value) {
  gameObject()->name = name;
  if (engine::Text* label = textName.Get()) label->text = engine::RichText::Escape(value);
  if (engine::Image* icon = iconStuff.Get()) {
    icon->sprite = "";
    icon->sprite = sprite;
  }
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

std::string SaveItem2::Title(const tavro::CampaignState& save) {
  // Level and round are stored from zero: level 1 and round 4 give "2 - 5 " followed by the label.
  return std::to_string(save.level + 1) + " - " + std::to_string(save.round + 1) + " " + SaveItem::Label(save);
}

void SaveItem2::Awake() {
  if (engine::Button* load = buttonLoad.Get()) load->onClick.Subscribe([this] { LoadSave(); }, this);
  if (engine::Button* remove = buttonDelete.Get()) remove->onClick.Subscribe([this] { DeleteSave(); }, this);
}

void SaveItem2::FillData(const tavro::CampaignStatePtr& save) {
  // An empty pointer leaves the row as it was, and so does the save already shown, which spares
  // rebuilding its icons.
  if (!save || save == state) return;
  state = save;
  std::string label = SaveItem::Label(*save);
  gameObject()->name = label + " " + save->dateTime.value_or("");
  if (const tavro::ModulesState* ship = save->modulesState.get()) {
    // A colour the save doesn't have leaves the image's colour untouched.
    if (engine::Image* main = shipMainImage.Get(); main && ship->mainColor) main->color = ship->mainColor->GetColor();
    if (engine::Image* second = shipSecondaryImage.Get(); second && ship->secondaryColor)
      second->color = ship->secondaryColor->GetColor();
  }
  // The nickname is free text, so it is escaped to keep tags in it from being read as markup. The
  // sprite tag in the scores below is meant as markup and stays unescaped.
  if (engine::Text* nick = textNickName.Get()) nick->text = engine::RichText::Escape(save->nickName.value_or(""));
  if (engine::Text* name = textName.Get()) name->text = engine::RichText::Escape(Title(*save));
  if (engine::Text* date = textDate.Get()) date->text = save->dateTime.value_or("");
  if (engine::Text* credits = textCredits.Get()) credits->text = std::to_string(save->credits);
  if (engine::Text* crystals = textCrystals.Get()) crystals->text = std::to_string(save->crystals);
  if (engine::Text* scores = textScores.Get()) scores->text = "<sprite=8> " + std::to_string(save->scores);
  // Comes after state is set, because BuildModules reads the save from there.
  BuildModules();
}

void SaveItem2::BuildModules() {
  for (const auto& icon : listModules)
    if (StuffLevelUI* own = icon.Get()) own->gameObject()->SetActive(false);
  int total = 0, occupied = 0;
  size_t n = 0;
  const tavro::ModulesState* ship = state ? state->modulesState.get() : nullptr;
  if (ship && ship->modules) {
    const auto& modules = *ship->modules;
    // Runs from the last saved module to the first, so the last one takes the first icon.
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
      const tavro::ModuleState* module = it->get();
      if (!module) continue;
      if (module->listTurrets) {
        // Counted before the module is looked up, so turrets of a module the shop doesn't know
        // still count. Lists of 4 and 2 entries with 3 enabled turrets show "3/6".
        total += static_cast<int>(module->listTurrets->size());
        for (const auto& turret : *module->listTurrets)
          if (turret && turret->isEnabled) ++occupied;
      }
      ShipModule* known = storedModules && module->name ? storedModules->GetModuleByName(*module->name) : nullptr;
      if (!known) continue;
      // n is the number of icons used so far; when it reaches the list's size there is no spare
      // left and a copy is made.
      if (n == listModules.size()) {
        StuffLevelUI* source = modulePrefab.Get();
        engine::Transform* parent = modulesContent.Get();
        if (!source || !parent) continue;
        engine::GameObject* copy = engine::Instantiate(source->gameObject(), parent, false);
        listModules.emplace_back(copy->GetComponent<StuffLevelUI>());
      }
      if (StuffLevelUI* icon = listModules[n++].Get())
        icon->UpdateStuff(known->icon, known->gameObject()->name, known->gameObject()->name);
    }
  }
  // Runs backwards so that erasing an entry doesn't shift those still to be visited. Icons that
  // are gone or stayed inactive are removed.
  for (size_t i = listModules.size(); i-- > 0;) {
    StuffLevelUI* icon = listModules[i].Get();
    if (icon && icon->gameObject()->activeSelf()) continue;
    if (icon) engine::Destroy(icon->gameObject());
    listModules.erase(listModules.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (engine::Text* turrets = textTurretsAmount.Get()) turrets->text = std::to_string(occupied) + "/" + std::to_string(total);
}

std::vector<std::string> SaveItem2::ShownModules() const {
  std::vector<std::string> names;
  for (const auto& icon : listModules)
    if (StuffLevelUI* own = icon.Get(); own && own->gameObject()->activeSelf()) names.push_back(own->gameObject()->name);
  return names;
}

void SaveItem2::OnEnable() { StartRoutine(LayoutPass()); }

// The layout object is a part of the row, never the row itself (which would start this again).
engine::Routine SaveItem2::LayoutPass() {
  // Waits until the frame's texts and icons are in place, so that switching the layout object off
  // and on lays out the final content.
  co_await engine::Wait::EndOfFrame();
  if (engine::GameObject* row = playerObj.Get(); row && row != gameObject()) {
    row->SetActive(false);
    row->SetActive(true);
  }
}

void SaveItem2::LoadSave() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  // Without a loader or a save, the click only makes its sound.
  if (LoadGame* loader = gameLoad.Get(); loader && state) loader->Load2(state);
}

void SaveItem2::DeleteSave() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  if (state) SaveSystem2::DeleteSave(state);
  // The row goes even if it never held a save.
  engine::Destroy(gameObject());
}

}  // namespace spacetd
