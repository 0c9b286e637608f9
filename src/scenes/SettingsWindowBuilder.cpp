// The settings window's layout and wiring.
#include "scenes/SettingsWindowBuilder.h"

#include <string>

#include "frontend/LocalizationGame.h"
#include "frontend/LocalizationMenu.h"
#include "frontend/LocalizationMenuText.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/NoticeLine.h"
#include "frontend/Settings.h"
#include "frontend/TabButton.h"
#include "frontend/TabGroup.h"
#include "frontend/TabPages.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "scenes/WindowWidgets.h"

namespace spacetd {

namespace {

using widgets::Caption;
using widgets::CheckBox;
using widgets::WindowButton;
using widgets::WindowSlider;

// Narrow enough to stand beside the main menu's buttons at 1280 x 720.
constexpr engine::Vector2 kWindowSize{880, 600};
// Pages must fit between the tab row and the notice line. Placed at -15 with a height of 340, a
// page spans -185 to 155; the tabs begin at 167 and the notice's upper edge is at -190.
constexpr engine::Vector2 kPageSize{840, 340};
constexpr engine::Vector2 kSmallButton{220, 52};

// Apply answers on the window's notice line.
void SayApplied(const engine::Ref<NoticeLine>& notice) {
  // The wording is looked up at each call, so it isn't fixed when the window is built. If the
  // notice line no longer exists, the message is dropped.
  if (NoticeLine* line = notice.Get()) line->Show(LocalizationNotice::Text(&LanguageProfileNotices::txtSettingsApplied));
}

// The two overloads are told apart by the enum: ELabelMenu ids go to LocalizationMenu and
// ELabelMenuText ids to LocalizationMenuText. Passing an id from the other enum therefore attaches
// a different component.
void Label(engine::Text* text, ELabelMenu id) {
  auto* label = text->gameObject()->AddComponent<LocalizationMenu>();
  label->labelId = id;
  label->applyButtonSize = false;
}

void Label(engine::Text* text, ELabelMenuText id) {
  auto* label = text->gameObject()->AddComponent<LocalizationMenuText>();
  label->labelId = id;
  label->applyTextSize = false;
}

engine::Button* LabelledButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                               ELabelMenu id, engine::Vector2 size, engine::Vector2 position) {
  engine::Button* button = WindowButton(parent, name, caption, size, position);
  Label(widgets::ButtonText(button), id);
  return button;
}

// Needs a box that has a Text child, because the lookup isn't checked. The audio boxes have no
// caption to translate and call CheckBox directly.
engine::Toggle* LabelledBox(engine::GameObject* parent, const std::string& name, const std::string& caption,
                            ELabelMenuText id, engine::Vector2 position) {
  engine::Toggle* toggle = CheckBox(parent, name, caption, position);
  Label(toggle->gameObject()->GetComponentInChildren<engine::Text>(true), id);
  return toggle;
}

// A caption whose value follows its text ("Autosave limit: 20") shrinks in the longer languages,
// so the value is never the part left out.
engine::Text* ValueCaption(engine::GameObject* page, const std::string& name, engine::Vector2 size, engine::Vector2 position) {
  engine::Text* text = Caption(page, name, "", size, position);
  // The upper limit is the size Caption has just set, so best fit can only shrink the text, down
  // to 14, and never enlarge it.
  text->resizeTextMaxSize = text->fontSize;
  text->resizeTextMinSize = 14;
  text->resizeTextForBestFit = true;
  return text;
}

// Sits at x -130 to mirror the Apply button at 130 on the graphics and audio pages. The caller
// attaches the handler, since each page undoes its own group of settings.
engine::Button* UndoButton(engine::GameObject* page) {
  engine::Button* undo = WindowButton(page, "Undo", "Undo", kSmallButton, {-130, -140});
  LocalizationNotice::Attach(*widgets::ButtonText(undo), &LanguageProfileNotices::butUndo);
  return undo;
}

engine::GameObject* Page(engine::GameObject* window, const std::string& name) {
  auto* rect = engine::RectTransform::Create(name, window);
  rect->SetSizeDelta(kPageSize);
  widgets::PlaceAt(rect->gameObject(), {0, -15});
  return rect->gameObject();
}

// Only creates the widgets and stores them in Settings. The value captions start without text, and
// the window's page-opened handler calls InitGraphics to fill the page.
void BuildGraphicsPage(engine::GameObject* page, Settings& settings, engine::Ref<NoticeLine> notice) {
  settings.graphicText = ValueCaption(page, "QualityText", {700, 36}, {0, 140});
  settings.graphicsSlider = WindowSlider(page, "Quality", {600, 26}, {0, 100}, 0, 5, true);
  settings.bloomText = ValueCaption(page, "BloomText", {700, 36}, {0, 45});
  settings.bloomSlider = WindowSlider(page, "Bloom", {600, 26}, {0, 5}, 0, 20, true);
  settings.shadowsCheckbox = LabelledBox(page, "Shadows", "Shadows", ELabelMenuText::txtShadows, {-190, -60});
  settings.fpsCheckbox = LabelledBox(page, "ShowFPS", "Show FPS", ELabelMenuText::txtShowFPS, {210, -60});
  // A plain pointer is enough for these handlers: the buttons are descendants of the window object
  // that carries the Settings component. The notice is held through a Ref and checked at use.
  Settings* owner = &settings;
  UndoButton(page)->onClick.Subscribe([owner] { owner->UndoGraphicsChanges(); });
  LabelledButton(page, "Apply", "Apply", ELabelMenu::butApply, kSmallButton, {130, -140})
      ->onClick.Subscribe([owner, notice] {
        // The settings are applied first, so the confirmation appears only once that call has
        // returned.
        owner->ApplyGraphics();
        SayApplied(notice);
      });
}

void BuildAudioPage(engine::GameObject* page, Settings& settings, engine::Ref<NoticeLine> notice) {
  settings.musicText = ValueCaption(page, "MusicText", {700, 36}, {0, 140});
  // Shifted 30 to the left to leave room for the on/off box: a width of 560 around -30 ends at
  // 250, and the box is placed at 300. The sound row below repeats these numbers.
  settings.musicSlider = WindowSlider(page, "Music", {560, 26}, {-30, 100}, 0, 1, false);
  settings.musicCheckbox = CheckBox(page, "MusicOn", "", {300, 100});
  settings.soundText = ValueCaption(page, "SoundText", {700, 36}, {0, 40});
  settings.soundSlider = WindowSlider(page, "Sound", {560, 26}, {-30, 0}, 0, 1, false);
  settings.soundEffectsCheckbox = CheckBox(page, "SoundOn", "", {300, 0});
  Settings* owner = &settings;
  UndoButton(page)->onClick.Subscribe([owner] { owner->UndoAudioChanges(); });
  LabelledButton(page, "Apply", "Apply", ELabelMenu::butApply, kSmallButton, {130, -140})
      ->onClick.Subscribe([owner, notice] {
        owner->ApplyAudio();
        SayApplied(notice);
      });
}

// Two columns centred on -220 and 220. Captions 400 wide reach from -420 to -20 and from 20 to
// 420, which uses the page's full width of 840. This page has no Undo button, so Apply stands
// alone in the middle.
void BuildControlsPage(engine::GameObject* page, Settings& settings, engine::Ref<NoticeLine> notice) {
  settings.sensitivityText = ValueCaption(page, "SensitivityText", {400, 36}, {-220, 150});
  // The range starts at 0.2, so the slider can't bring the sensitivity down to zero.
  settings.senstitivity = WindowSlider(page, "Sensitivity", {380, 26}, {-220, 115}, 0.2f, 3, false);
  settings.autosaveText = ValueCaption(page, "AutosaveText", {400, 36}, {220, 150});
  settings.autosave = WindowSlider(page, "Autosave", {380, 26}, {220, 115}, 0, 10, true);
  settings.toggleFPS = LabelledBox(page, "FirstPerson", "First-person view", ELabelMenuText::txtFirstPersonView, {-220, 62});
  settings.toggleFixedJoystick =
      LabelledBox(page, "FixedJoystick", "Fixed joystick", ELabelMenuText::txtFixedJoystick, {220, 62});
  settings.toggleControlIndent =
      LabelledBox(page, "ControlIndent", "Control panel indent", ELabelMenuText::txtControlIndent, {-220, 18});
  Label(Caption(page, "FireControls", "Fire controls", {240, 36}, {-300, -30}, 24, engine::ETextAnchor::MiddleLeft),
        ELabelMenuText::txtFireControls);
  // The two side buttons are handed to Settings without handlers here, unlike Apply below.
  settings.buttonLeftSide = LabelledButton(page, "LeftSide", "Left side", ELabelMenu::butLeftSide, {210, 48}, {-20, -30});
  settings.buttonRightSide = LabelledButton(page, "RightSide", "Right side", ELabelMenu::butRightSide, {210, 48}, {210, -30});
  // The mouse and keyboard, beside the touch controls above.
  engine::Text* desktop = Caption(page, "DesktopControls", "", {800, 56}, {0, -88}, 18, engine::ETextAnchor::MiddleLeft);
  // Best fit lets longer wording shrink from 18 down to 12 to stay inside the 56-high box above
  // the Apply button.
  desktop->resizeTextForBestFit = true;
  desktop->resizeTextMinSize = 12;
  desktop->resizeTextMaxSize = 18;
  LocalizationNotice::Attach(*desktop, &LanguageProfileNotices::txtDesktopControls);
  Settings* owner = &settings;
  LabelledButton(page, "Apply", "Apply", ELabelMenu::butApply, kSmallButton, {0, -145})
      ->onClick.Subscribe([owner, notice] {
        owner->ApplyControls();
        SayApplied(notice);
      });
}

}  // namespace

// Settings sits on the window object and is the hub: the page builders fill its widget fields, the
// tabs decide which page opens, and each opening makes Settings load that page's values. The steps
// keep an order: Settings first, then the notice that the Apply handlers capture, then tabs and
// pages, and last the handler that links them.
Settings* BuildSettingsWindow(engine::GameObject* canvas) {
  engine::GameObject* window = widgets::Window(canvas, "Settings", kWindowSize);
  // Before the pages, so it is awake when the first page fills itself.
  auto* settings = window->AddComponent<Settings>();
  // Apply says that it did something, under the pages.
  engine::Text* noticeText = Caption(window, "Notice", "", {800, 30}, {0, -205}, 20);
  noticeText->color = engine::Color(0.55f, 1.0f, 0.6f, 1);
  noticeText->gameObject()->SetActive(false);
  // The component goes on the window and not on the text object, which has just been switched off,
  // so it isn't inactive along with the text.
  auto* notice = window->AddComponent<NoticeLine>();
  notice->text = noticeText;
  Label(Caption(window, "Title", "Settings", {600, 50}, {0, 262}, 38), ELabelMenuText::titleSettings);

  engine::GameObject* tabRow = engine::RectTransform::Create("Tabs", window)->gameObject();
  widgets::PlaceAt(tabRow, {0, 195});
  auto* group = tabRow->AddComponent<TabGroup>();
  group->normalColor = widgets::kFace;
  group->enterColor = engine::Color(0.25f, 0.4f, 0.62f, 1);
  group->selectedColor = engine::Color(0.85f, 0.6f, 0.05f, 1);
  auto* pages = window->AddComponent<TabPages>();
  struct TabInfo {
    const char* name;
    const char* caption;
    ELabelMenu label;
  };
  // The order here sets the page numbers: graphics 0, audio 1, controls 2. The page list and the
  // page-opened handler further down use the same numbers, so a new or moved tab has to be changed
  // in all three places.
  const TabInfo tabs[] = {{"Graphics", "Graphics", ELabelMenu::butGraphics},
                          {"Audio", "Audio", ELabelMenu::butAudio},
                          {"Controls", "Controls", ELabelMenu::butControls}};
  for (int i = 0; i < 3; ++i) {
    // Buttons 256 wide stand 272 apart, which leaves gaps of 16: the centres are -272, 0 and 272.
    // The row spans -400 to 400 and fits the window's 880.
    engine::Button* button = LabelledButton(tabRow, tabs[i].name, tabs[i].caption, tabs[i].label, {256, 56},
                                            {-272.0f + 272.0f * static_cast<float>(i), 0});
    auto* tab = button->gameObject()->AddComponent<TabButton>();
    tab->group = group;
    // Exactly one tab, the first, is marked as the default.
    tab->selectByDefault = i == 0;
    pages->tabs.emplace_back(tab);
  }

  engine::GameObject* graphics = Page(window, "GraphicsPage");
  engine::GameObject* audio = Page(window, "AudioPage");
  engine::GameObject* controls = Page(window, "ControlsPage");
  BuildGraphicsPage(graphics, *settings, notice);
  BuildAudioPage(audio, *settings, notice);
  BuildControlsPage(controls, *settings, notice);
  // Must list the pages in the order in which the tabs were added, because a tab and its page are
  // matched by position.
  pages->pages = {graphics, audio, controls};
  // Runs at every opening, not just the first, so a page is filled again whenever the player
  // returns to it. An opening raised before this subscription would not reach it.
  pages->onPageOpened.Subscribe([settings](int page) {
    if (page == 0) settings->InitGraphics();
    if (page == 1) settings->InitAudio();
    if (page == 2) settings->InitControls();
  });

  engine::Button* save = WindowButton(window, "Save", "Save", {240, 56}, {-140, -255});
  // The Save caption comes from ELabelGame, which neither Label overload accepts, so its localizer
  // is set up by hand.
  auto* saveLabel = widgets::ButtonText(save)->gameObject()->AddComponent<LocalizationGame>();
  saveLabel->readButtonText = true;
  saveLabel->applyButtonSize = false;
  saveLabel->labelButton = ELabelGame::butSave;
  // Saving leaves the window open; only Back hides it here.
  save->onClick.Subscribe([settings] { settings->SaveSettings(); });
  engine::Ref<engine::GameObject> windowRef = window;
  LabelledButton(window, "Back", "Back", ELabelMenu::butBack, {240, 56}, {140, -255})->onClick.Subscribe([settings, windowRef] {
    // Leaving by Back calls the graphics and audio undo before the window is hidden, the same
    // calls that those pages' Undo buttons make. The controls page has no such call.
    settings->UndoGraphicsChanges();
    settings->UndoAudioChanges();
    if (engine::GameObject* shown = windowRef.Get()) shown->SetActive(false);
  });
  return settings;
}

}  // namespace spacetd
