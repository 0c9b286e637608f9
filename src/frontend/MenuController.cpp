// MenuController.
#include "frontend/MenuController.h"

#include "frontend/SaveSystem.h"
#include "frontend/SettingsFlat.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace spacetd {

// Keeps one controller reachable through instance_ and prepares the menu scene. Awake claims the
// slot or destroys the newcomer, and OnDestroy releases it. Start loads the settings, then the
// saves, and only then applies the entries of listBugs that are not yet active.
engine::Ref<MenuController> MenuController::instance_;

void MenuController::Awake() {
  if (instance_.Get() && instance_.Get() != this) {
    engine::Destroy(this);
    return;
  }
  instance_ = this;
}

void MenuController::OnDestroy() {
  // A duplicate rejected by Awake comes through here as well; the check keeps it from clearing the
  // surviving controller's slot.
  if (instance_.Get() == this) instance_ = nullptr;
}

// Runs after every component of the scene was created and enabled, so the labels enabled so far
// hear the language being applied.
void MenuController::Start() {
  if (engine::GameObject* menu = mainMenu.Get()) menu->SetActive(true);
  if (engine::GameObject* settings = settingsMenu.Get()) settings->SetActive(false);
  SettingsFlat::InitLoad();
  SaveSystem::Init();
  for (const PlayerBugs& bug : listBugs)
    if (!bug.IsActive()) bug.Apply();
}

void MenuController::CloseWindows() {
  for (const auto& window : listWindows)
    if (engine::GameObject* object = window.Get(); object && object->activeSelf()) object->SetActive(false);
}

void MenuController::InitWiki() {
  // The flag belongs to this object, so a new controller re-reads the list once more.
  if (savesLoaded) return;
  savesLoaded = true;
  SaveSystem::RefreshList();
}

void MenuController::Quit() { engine::Application::Quit(); }

std::string MenuController::NameFromIndex(int buildIndex) {
  std::string path = engine::SceneManager::PathOf(buildIndex);
  return path.empty() ? std::string() : engine::Scene::NameFromPath(path);
}

}  // namespace spacetd
