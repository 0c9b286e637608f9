// The save window.
#include "scenes/SaveWindow.h"

#include "core/Campaign2Hub.h"

#include "core/SoundManager.h"
#include "frontend/IngameMenu.h"
#include "frontend/LocalizationGame.h"
#include "frontend/SaveMenu.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"

namespace spacetd {

namespace {

// Builds a modal save window and connects its buttons to a SaveMenu component on the full-screen
// shade. BuildSaveWindow makes the hidden window, and AddSaveWindow also ties it to a pause menu's
// save button. A click on Save goes to one of two save methods, chosen by whether a Campaign2Hub
// exists at that moment. The handlers share a Ref to the menu and look it up on each click.
const engine::Color kPanel(0.04f, 0.07f, 0.13f, 1);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);

// The given text is the starting wording, and the label id tells LocalizationGame which entry the
// caption belongs to. The caption is returned so that a caller can override the common style, as
// the title does with its colour.
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    engine::Vector2 position, int fontSize, ELabelGameText label) {
  engine::Text* caption = engine::UIFactory::CreateText(parent, name, text, size);
  engine::RectTransform::Of(caption->gameObject())->SetAnchoredPosition(position);
  caption->fontSize = fontSize;
  caption->alignment = engine::ETextAnchor::MiddleCenter;
  caption->color = kText;
  caption->raycastTarget = false;
  auto* localized = caption->gameObject()->AddComponent<LocalizationGame>();
  localized->readText = true;
  localized->labelText = label;
  localized->applyTextSize = false;
  return caption;
}

// Relies on CreateButton making a Text child, since the lookup is used without a check. The
// localizer goes on that child, not on the button object.
engine::Button* ButtonAt(engine::GameObject* parent, const std::string& name, const std::string& caption,
                         engine::Vector2 position, engine::Color face, ELabelGame label) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, {220, 56});
  engine::RectTransform::Of(button->gameObject())->SetAnchoredPosition(position);
  button->gameObject()->GetComponent<engine::Image>()->color = face;
  engine::Text* text = button->gameObject()->GetComponentInChildren<engine::Text>(true);
  text->color = engine::Color::white;
  text->fontSize = 26;
  auto* localized = text->gameObject()->AddComponent<LocalizationGame>();
  localized->readButtonText = true;
  localized->labelButton = label;
  localized->applyButtonSize = false;
  return button;
}

}  // namespace

SaveMenu* BuildSaveWindow(engine::GameObject* canvas) {
  // A shade over the whole screen takes every tap outside the window while it is open.
  engine::Image* shade = engine::UIFactory::CreatePanel(canvas, "SaveWindow", engine::Color(0, 0, 0, 0.6f));
  engine::GameObject* root = shade->gameObject();
  // The shade is the root of the window, so switching this one object on or off covers both the
  // dimming and the frame.
  root->SetActive(false);
  engine::Image* panel = engine::UIFactory::CreateImage(root, "Frame", {620, 320});
  engine::GameObject* window = panel->gameObject();
  panel->color = kPanel;
  Label(window, "Title", "Save Game", {560, 50}, {0, 110}, 32, ELabelGameText::titleSaveGame)->color =
      engine::Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
  Label(window, "Prompt", "Your save name", {560, 34}, {0, 55}, 22, ELabelGameText::txtYourSaveName);
  engine::InputField* field = engine::UIFactory::CreateInputField(window, "Name", {440, 48});
  engine::RectTransform::Of(field->gameObject())->SetAnchoredPosition({0, 0});
  field->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0.85f, 0.9f, 1.0f, 1);
  field->textComponent.Get()->fontSize = 24;
  field->textComponent.Get()->color = engine::Color(0.05f, 0.08f, 0.14f, 1);
  // A name can be at most 40 characters long.
  field->characterLimit = 40;
  auto* menu = root->AddComponent<SaveMenu>();
  menu->inputSaveName = field;
  // The answer to a save, between the name and the buttons.
  engine::Text* status = engine::UIFactory::CreateText(window, "Status", "", {560, 30});
  engine::RectTransform::Of(status->gameObject())->SetAnchoredPosition({0, -44});
  status->fontSize = 20;
  status->alignment = engine::ETextAnchor::MiddleCenter;
  status->color = engine::Color(0.55f, 1.0f, 0.6f, 1);
  status->raycastTarget = false;
  status->resizeTextForBestFit = true;
  status->resizeTextMinSize = 12;
  status->resizeTextMaxSize = 20;
  status->gameObject()->SetActive(false);
  menu->textStatus = status;
  // The handlers capture this Ref instead of the raw pointer, so a click that comes after the menu
  // is gone finds null and does nothing to it.
  engine::Ref<SaveMenu> ref = menu;
  ButtonAt(window, "Save", "Save", {-120, -95}, engine::Color(0.15f, 0.45f, 0.25f, 1), ELabelGame::butSave)
      ->onClick.Subscribe([ref] {
        SaveMenu* m = ref.Get();
        if (!m) return;
        // Tested at click time, not at build time, so the same window serves both campaigns.
        if (Campaign2Hub::Instance())
          m->SaveGame2();
        else
          m->SaveGame();
      });
  ButtonAt(window, "Close", "Close", {120, -95}, engine::Color(0.12f, 0.30f, 0.52f, 1), ELabelGame::butClose)
      ->onClick.Subscribe([ref] {
        // The click sound plays before the menu is looked up, so it doesn't depend on the menu
        // still existing.
        SoundManager::GetInstance()->PlayButtonClick();
        if (SaveMenu* m = ref.Get()) m->gameObject()->SetActive(false);
      });
  return menu;
}

// Call it once per pause menu: a second call would build another window and subscribe the save
// button again, so one click would open both.
SaveMenu* AddSaveWindow(IngameMenu& pauseMenu) {
  pauseMenu.showSave = true;
  // The top object of the menu's hierarchy serves as the canvas, so the shade isn't confined to
  // the menu's own rectangle.
  engine::GameObject* canvas = pauseMenu.gameObject()->root();
  SaveMenu* menu = BuildSaveWindow(canvas);
  engine::Ref<SaveMenu> ref = menu;
  // Without a save button the window is still built and returned, and the caller can open it
  // through Popup.
  if (engine::Button* save = pauseMenu.buttonSave.Get())
    save->onClick.Subscribe([ref] { if (SaveMenu* m = ref.Get()) m->Popup(); });
  return menu;
}

}  // namespace spacetd
