// The pause menu's layout and wiring.
#include "scenes/PauseMenuBuilder.h"

#include "core/Campaign2Hub.h"

#include "rounds/PlayerController.h"
#include "frontend/IngameMenu.h"
#include "frontend/LocalizationGame.h"
#include "frontend/LocalizationMenuText.h"
#include "frontend/PauseMenuKey.h"
#include "frontend/Settings.h"
#include "host/ScriptRunner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "scenes/SettingsWindowBuilder.h"
#include "scenes/WindowWidgets.h"

namespace spacetd {

namespace {

using widgets::Caption;
using widgets::CheckBox;
using widgets::WindowButton;
using widgets::WindowSlider;

// Above the HUD and its windows, below the loading screen.
constexpr int kPauseSortingOrder = 50;
constexpr engine::Vector2 kMenuButton{360, 50};

// Expects a button that has a label, since the result of ButtonText is used without a test.
// WindowButton's buttons are passed here with a caption.
void GameLabel(engine::Button* button, ELabelGame id) {
  auto* label = widgets::ButtonText(button)->gameObject()->AddComponent<LocalizationGame>();
  label->readButtonText = true;
  label->applyButtonSize = false;
  label->labelButton = id;
}

void MenuTextLabel(engine::Text* text, ELabelMenuText id) {
  auto* label = text->gameObject()->AddComponent<LocalizationMenuText>();
  label->labelId = id;
  label->applyTextSize = false;
}

engine::Button* ColumnButton(engine::GameObject* column, const char* name, const char* caption, ELabelGame id) {
  engine::Button* button = WindowButton(column, name, caption, kMenuButton, {0, 0});
  GameLabel(button, id);
  return button;
}

// "settingswindow" shows the main menu's settings window over the current scene, so scripts can
// look at it in any scene.
const bool kCommandsRegistered = [] {
  ScriptRunner::Register("settingswindow", {0, 0, "settingswindow", [](const ScriptLine&, ScriptContext&, std::string&) {
    // Each run of the command makes a new canvas. Its order is 51, one above the pause menu's 50,
    // so the settings window stays on top when both are shown.
    engine::GameObject* canvas = engine::UIFactory::CreateCanvas("SettingsCanvas", kPauseSortingOrder + 1)->gameObject();
    BuildSettingsWindow(canvas)->gameObject()->SetActive(true);
    return true;
  }});
  return true;
}();

}  // namespace

// Builds one canvas that holds the hidden menu and the MENU button that opens it, then returns the
// menu component. The click handlers reach the menu through a Ref, so they do nothing once it is
// gone.
IngameMenu* BuildPauseMenu(bool showRestart) {
  (void)kCommandsRegistered;
  engine::GameObject* canvas = engine::UIFactory::CreateCanvas("PauseCanvas", kPauseSortingOrder)->gameObject();
  // The menu is a dim shade over the whole screen, so the game below takes no taps while it is
  // open, with the window in its middle.
  engine::Image* shade = engine::UIFactory::CreatePanel(canvas, "PauseMenu", engine::Color(0, 0, 0, 0.45f));
  // Hidden before IngameMenu is added, so the component does not start while its sliders, toggles
  // and buttons are still unset.
  shade->gameObject()->SetActive(false);
  auto* menu = shade->gameObject()->AddComponent<IngameMenu>();
  engine::GameObject* window = widgets::Window(shade->gameObject(), "Frame", {640, 600});
  // The frame is kept active itself, so the shade's state alone decides whether the menu shows.
  window->SetActive(true);
  menu->showRestart = showRestart;

  menu->textSensitivity = Caption(window, "SensitivityText", "", {520, 36}, {0, 250});
  menu->sliderSensitivity = WindowSlider(window, "Sensitivity", {480, 26}, {0, 212}, 1, 30, true);
  menu->textBloom = Caption(window, "BloomText", "", {520, 36}, {0, 160});
  menu->sliderBloom = WindowSlider(window, "Bloom", {480, 26}, {0, 122}, 0, 20, true);
  menu->toggleFPS = CheckBox(window, "FirstPerson", "First-person view", {0, 65}, 420);
  MenuTextLabel(menu->toggleFPS->gameObject()->GetComponentInChildren<engine::Text>(true), ELabelMenuText::txtFirstPersonView);
  menu->toggleFixedJoystick = CheckBox(window, "FixedJoystick", "Fixed Joystic", {0, 18}, 420);
  MenuTextLabel(menu->toggleFixedJoystick->gameObject()->GetComponentInChildren<engine::Text>(true),
                ELabelMenuText::txtFixedJoystick);

  // The buttons stack from the top; hidden ones leave no gap.
  auto* column = engine::RectTransform::Create("Buttons", window);
  // The height is exactly five buttons and four gaps: 5 * 50 + 4 * 6 = 274. Centred on -162 the
  // column ends at -299, just inside the 600 high frame, so another button needs a taller frame or
  // smaller rows.
  column->SetSizeDelta({kMenuButton.x, 274});
  widgets::PlaceAt(column->gameObject(), {0, -162});
  auto* stack = column->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
  stack->spacing = 6;
  stack->childForceExpandWidth = stack->childForceExpandHeight = false;
  stack->childAlignment = engine::ETextAnchor::UpperCenter;
  engine::GameObject* buttons = column->gameObject();
  engine::Ref<IngameMenu> owner = menu;
  ColumnButton(buttons, "Continue", "Continue", ELabelGame::butContinue)->onClick.Subscribe([owner] {
    if (IngameMenu* m = owner.Get()) m->GameContinue();
  });
  menu->buttonRestart = ColumnButton(buttons, "Restart", "Try Again", ELabelGame::butTryAgain);
  menu->buttonRestart->onClick.Subscribe([owner] {
    // Runs what the Continue button runs before restarting, so the restart does not begin from the
    // open menu.
    if (IngameMenu* m = owner.Get()) m->GameContinue();
    // A campaign hub takes precedence, and the player controller is asked only when there is none.
    // With neither, the click just continues the game.
    if (Campaign2Hub* campaign = Campaign2Hub::Instance())
      campaign->Restart();
    else if (PlayerController* hub = PlayerController::instance())
      hub->Restart();
  });
  // Save gets no click handler here, only its place in the column; the menu receives the pointer.
  menu->buttonSave = ColumnButton(buttons, "Save", "Save", ELabelGame::butSave);
  ColumnButton(buttons, "MainMenu", "Menu", ELabelGame::butMenu)->onClick.Subscribe([owner] {
    if (IngameMenu* m = owner.Get()) m->GameMenu();
  });
  ColumnButton(buttons, "Quit", "Quit", ELabelGame::butQuit)->onClick.Subscribe([owner] {
    if (IngameMenu* m = owner.Get()) m->GameExit();
  });

  engine::Button* open = WindowButton(canvas, "MenuButton", "MENU", {150, 56}, {-95, -45});
  // Places the button again, now against the top right corner. Half of its 150 by 56 size from
  // {-95, -45} leaves 20 to the right edge and 17 to the top.
  widgets::PlaceAt(open->gameObject(), {-95, -45}, {1, 1});
  GameLabel(open, ELabelGame::butMenu);
  if (auto* label = open->gameObject()->GetComponentInChildren<LocalizationGame>(true)) label->applyButtonSize = false;
  open->onClick.Subscribe([owner] {
    if (IngameMenu* m = owner.Get()) m->Open();
  });
  // The MENU button was created after the shade and would draw over it. Moving the shade to the
  // end covers the button, so it takes no taps while the menu is open.
  shade->transform()->SetAsLastSibling();
  // The key handler sits on the canvas because the shade is inactive while the menu is closed, and
  // a component there could not react to the key that opens it.
  canvas->AddComponent<PauseMenuKey>()->menu = menu;
  return menu;
}

}  // namespace spacetd
