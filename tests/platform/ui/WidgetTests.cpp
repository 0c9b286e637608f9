// Controls driven by the pointer and the keyboard: slider, input field, toggles, scroll view.
#include "UIFixture.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UIDrawList.h"

namespace uitest {

class WidgetTest : public UITestBase {};

// [SECTION] Slider

// A 200 px slider at x 100..300; its handle runs over 110..290.
Slider* MakeSlider(GameObject* parent) {
  Slider* slider = UIFactory::CreateSlider(parent, "Volume", {200, 20});
  // The handle's range is inset by 10 px at both ends, so a fraction t of the range lies at x =
  // 110 + 180t. The pointer positions below are built that way.
  Place(slider->rectTransform(), {100, 100, 200, 20});
  return slider;
}

TEST_F(WidgetTest, SliderDragSetsWholeNumbers) {
  Slider* slider = MakeSlider(root());
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  std::vector<float> reported;
  slider->onValueChanged.Subscribe([&](float v) { reported.push_back(v); });
  // Pressing off the handle jumps there, then the value follows the finger.
  InputInjector::PointerDown(0, {110 + 180 * 0.3f, 110});
  Frame();
  EXPECT_EQ(slider->value(), 3);
  // On the range 0..10 these give 4.1, 5.5 and 6.2, which round to 4, 6 and 6. The last leaves the
  // value as it is and so raises no event.
  for (float t : {0.41f, 0.55f, 0.62f}) {
    InputInjector::PointerMove(0, {110 + 180 * t, 112});
    Frame();
  }
  // Released where the last move ended, so letting go changes nothing.
  InputInjector::PointerUp(0, {110 + 180 * 0.62f, 112});
  Frame();
  EXPECT_EQ(slider->value(), 6);
  EXPECT_EQ(reported, (std::vector<float>{3, 4, 6}));  // 5.5 rounds to even, and 6 was already reported
  // The handle sits at the value: 6/10 of the way along its area.
  EXPECT_NEAR(slider->handleRect->GetWorldRect().center().x, 110 + 180 * 0.6f, 1e-3f);
}

TEST_F(WidgetTest, SliderDraggedPastTheEndsClamps) {
  Slider* slider = MakeSlider(root());
  slider->SetMinValue(-5);
  slider->SetMaxValue(5);
  // 400 px is twice the slider's length, so wherever the drag starts it runs past the end.
  UITest::Drag("Canvas/Volume", {400, 0});
  EXPECT_EQ(slider->value(), 5);
  UITest::Drag("Canvas/Volume", {-400, 0});
  EXPECT_EQ(slider->value(), -5);
}

TEST_F(WidgetTest, SliderSetWithoutNotifyMovesTheVisualsSilently) {
  Slider* slider = MakeSlider(root());
  int events = 0;
  slider->onValueChanged.Subscribe([&](float) { ++events; });
  // The fill stretches from the left edge to 0.25 and the handle's anchor sits at 0.25, so the
  // visuals follow even though no listener is told.
  slider->SetValueWithoutNotify(0.25f);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(slider->fillRect->anchorMax(), Vector2(0.25f, 1.0f));
  EXPECT_EQ(slider->handleRect->anchorMin(), Vector2(0.25f, 0.0f));
  // Clamped to the default maximum of 1, and reported once.
  slider->SetValue(7);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(slider->value(), 1);
  // The fill now grows from the right edge, so 0.25 covers 0.75..1. The direction is a plain
  // field, and the anchors are checked after the SetValue that follows it.
  slider->direction = Slider::EDirection::RightToLeft;
  slider->SetValue(0.25f);
  EXPECT_EQ(slider->fillRect->anchorMin(), Vector2(0.75f, 0.0f));
  EXPECT_EQ(slider->fillRect->anchorMax(), Vector2(1.0f, 1.0f));
}

// [SECTION] Input field

class InputFieldTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    field = UIFactory::CreateInputField(root(), "Name", {200, 30});
    Place(field->rectTransform(), {100, 100, 200, 30});
    // The three lists keep the events apart: every change of the text, the end of an edit, and a
    // submit. The tests compare them whole, so a missing or doubled event shows up.
    field->onValueChanged.Subscribe([this](std::string t) { changes.push_back(t); });
    field->onEndEdit.Subscribe([this](std::string t) { ended.push_back(t); });
    field->onSubmit.Subscribe([this](std::string t) { submitted.push_back(t); });
  }
  // The whole string arrives in one frame, and a focused field reports it as one change, not one
  // per character.
  void Type(std::string_view text) {
    InputInjector::Text(text);
    Frame();
  }
  // The key is let go in a frame of its own, so pressing the same key again counts as a new press.
  void Press(EKeyCode key) {
    InputInjector::KeyDown(key);
    Frame();
    InputInjector::KeyUp(key);
    Frame();
  }

  InputField* field = nullptr;
  std::vector<std::string> changes, ended, submitted;
};

TEST_F(InputFieldTest, TypingBackspaceLimitAndSubmit) {
  field->characterLimit = 5;
  // The field has no focus yet, so the text goes nowhere. It must not turn up once the field is
  // clicked.
  Type("ignored");
  EXPECT_EQ(field->text(), "");
  ASSERT_TRUE(UITest::Click("Canvas/Name"));
  EXPECT_TRUE(field->isFocused());
  // The limit cuts the input at five characters instead of rejecting it as a whole.
  Type("Hello world");
  EXPECT_EQ(field->text(), "Hello");
  Press(EKeyCode::Backspace);
  Type("\xD0\xAF!");  // a two-byte letter counts as one character
  // After "Hell" there is room for one more character, so the letter goes in and the "!" is
  // dropped, though the text is now six bytes long.
  EXPECT_EQ(field->text(), "Hell\xD0\xAF");
  EXPECT_EQ(UITest::TextOf("Canvas/Name/Text"), "Hell\xD0\xAF");
  EXPECT_FALSE(field->placeholder->enabled());
  // Must remove both bytes of the letter; taking one would leave broken UTF-8 behind.
  Press(EKeyCode::Backspace);
  EXPECT_EQ(field->text(), "Hell");
  // Return submits and also ends the edit, so both lists get the text and the field loses focus.
  // What is typed afterwards is ignored.
  Press(EKeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(changes, (std::vector<std::string>{"Hello", "Hell", "Hell\xD0\xAF", "Hell"}));
  EXPECT_EQ(submitted, std::vector<std::string>{"Hell"});
  EXPECT_EQ(ended, std::vector<std::string>{"Hell"});
  Type("more");
  EXPECT_EQ(field->text(), "Hell");
}

TEST_F(InputFieldTest, ClickingElsewhereEndsEditWithoutSubmit) {
  UITest::Click("Canvas/Name");
  Type("Ann");
  // This point lies outside the field, which covers x 100..300 and y 100..130. The click clears
  // the selection, which ends the edit and keeps the text typed so far.
  UITest::Click(Vector2(600, 500));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"Ann"});
  EXPECT_TRUE(submitted.empty());
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(InputFieldTest, EscapePutsTheTextBack) {
  field->SetTextWithoutNotify("Bob");
  UITest::Click("Canvas/Name");
  Type("by");
  // Escape restores what the field held when the edit began. The end of the edit is still
  // reported, with the restored text.
  Press(EKeyCode::Escape);
  EXPECT_EQ(field->text(), "Bob");
  EXPECT_EQ(ended, std::vector<std::string>{"Bob"});
}

TEST_F(InputFieldTest, NotInteractableFieldDoesNotFocus) {
  field->SetInteractable(false);
  // Click reports that the element was there to press, not that it reacted, so it is true even for
  // a field that refuses focus.
  EXPECT_TRUE(UITest::Click("Canvas/Name"));
  EXPECT_FALSE(field->isFocused());
}

struct ContentCase {
  const char* name;
  InputField::EContentType type;
  const char* typed;
  const char* expected;
};

class ContentCases : public InputFieldTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentCases, TypedCharactersAreChecked) {
  // Set before typing, because the characters are checked as they come in.
  field->contentType = GetParam().type;
  UITest::Click("Canvas/Name");
  Type(GetParam().typed);
  EXPECT_EQ(field->text(), GetParam().expected);
}

using CT = InputField::EContentType;
// Characters that do not fit are skipped and the rest goes on. Integer takes a minus at the start
// only, so "-12a3-4" gives "-1234", and Decimal takes one point. Name drops the leading space,
// shrinks the double one, starts each word with a capital and lowers the rest, and keeps the first
// apostrophe but not the second. Password keeps the real characters in text().
INSTANTIATE_TEST_SUITE_P(Widgets, ContentCases,
                         ::testing::Values(ContentCase{"Standard", CT::Standard, "a b\tc", "a bc"},
                                           ContentCase{"Integer", CT::IntegerNumber, "-12a3-4", "-1234"},
                                           ContentCase{"Decimal", CT::DecimalNumber, "1.2.3", "1.23"},
                                           ContentCase{"Alphanumeric", CT::Alphanumeric, "a b_c9", "abc9"},
                                           ContentCase{"Name", CT::Name, " joHN  o'neil's", "John O'neils"},
                                           ContentCase{"Password", CT::Password, "s3cret", "s3cret"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(InputFieldTest, PasswordShowsStars) {
  field->contentType = CT::Password;
  field->SetText("abc");
  // The mask exists in the label alone, with one star per character.
  EXPECT_EQ(UITest::TextOf("Canvas/Name/Text"), "***");
}

// [SECTION] Toggles

TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
  ToggleGroup* group = root()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> tabs;
  for (int i = 0; i < 3; ++i) {
    Toggle* t = UIFactory::CreateToggle(root(), "Tab" + std::to_string(i), "Tab");
    // Tabs 160 px wide start 200 px apart, so they do not overlap and a click reaches just one.
    Place(t->rectTransform(), {100.0f + 200.0f * static_cast<float>(i), 100, 160, 20});
    t->SetGroup(group);
    tabs.push_back(t);
  }
  Frame();
  auto states = [&] { return std::vector<bool>{tabs[0]->isOn(), tabs[1]->isOn(), tabs[2]->isOn()}; };
  // Toggles start on, and each one joining the group turns the others off.
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
  int changes = 0;
  tabs[1]->onValueChanged.Subscribe([&](bool) { ++changes; });

  // Turning Tab1 on makes the group turn Tab2 off. The mark of a toggle that is off stays in place
  // and is hidden through its canvas alpha.
  UITest::Click("Canvas/Tab1");
  EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tabs[2]->graphic->canvasColor().a, 0.0f);
  EXPECT_EQ(tabs[1]->graphic->canvasColor().a, 1.0f);

  // Clicking the tab that is on would leave the group with none, so it stays on.
  UITest::Click("Canvas/Tab1");
  EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));

  // With this set, the same click may turn the last one off.
  group->allowSwitchOff = true;
  UITest::Click("Canvas/Tab1");
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
}

TEST_F(WidgetTest, ToggleWithoutGroupFlips) {
  Toggle* sound = UIFactory::CreateToggle(root(), "Sound", "Sound");
  Place(sound->rectTransform(), {100, 100, 160, 20});
  std::vector<bool> seen;
  sound->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
  // The toggle starts on, so the first click gives false. The second lands on the label, a child
  // without a click handler of its own, and must reach the toggle above it.
  UITest::Click("Canvas/Sound");
  UITest::Click("Canvas/Sound/Label");
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  sound->SetIsOnWithoutNotify(false);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(sound->isOn());
}

// [SECTION] Scroll view

class ScrollTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    scroll = UIFactory::CreateScrollView(root(), "List", {200, 200});
    Place(RectTransform::Of(scroll->gameObject()), {100, 100, 200, 200});
    // The viewport is 200 high and the content 600, so the content can travel 400. Horizontal
    // movement is off, which leaves ContentY as the value to watch.
    scroll->horizontal = false;
    scroll->content->SetSizeDelta({0, 600});
  }
  // 0 at the top of the list, where the normalized position is 1, and 400 at the bottom, where it
  // is 0. Dragging upwards raises it.
  float ContentY() const { return scroll->content->anchoredPosition().y; }
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, DragMovesTheContentAndInertiaCarriesOn) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  InputInjector::PointerDown(0, {200, 150});
  Frame();
  // Ten moves of 10 px, one a frame, amount to 600 px per second, the speed that inertia carries
  // on with after the release.
  for (int i = 1; i <= 10; ++i) {
    InputInjector::PointerMove(0, {200, 150.0f + 10.0f * static_cast<float>(i)});
    Frame();
  }
  // The content follows the finger from where the drag began (the 10 px threshold).
  EXPECT_FLOAT_EQ(ContentY(), 90.0f);
  // The finger lifts where it already was, so any movement from here on is inertia.
  InputInjector::PointerUp(0, {200, 250});
  Frame();
  float released = ContentY();
  EXPECT_GT(released, 90.0f);
  Frame(3);
  EXPECT_GT(ContentY(), released);
  // Without this the content would still be gliding during the five frames below.
  scroll->StopMovement();
  float stopped = ContentY();
  Frame(5);
  EXPECT_FLOAT_EQ(ContentY(), stopped);
  EXPECT_LT(scroll->verticalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollTest, ClampedContentStopsAtItsEnds) {
  scroll->movementType = ScrollRect::EMovementType::Clamped;
  // Pulling down at the top has nowhere to go, so the content stays at 0.
  UITest::Drag("Canvas/List", {0, -150}, 10);
  EXPECT_FLOAT_EQ(ContentY(), 0.0f);
  // 900 px is far beyond the 400 the content can travel. The 30 frames afterwards show that
  // leftover speed does not push it past the end either.
  UITest::Drag("Canvas/List", {0, 900}, 10);
  Frame(30);
  EXPECT_FLOAT_EQ(ContentY(), 400.0f);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollTest, ElasticContentSpringsBack) {
  // Of the 120 px, 10 go to the drag threshold, so content that followed the finger fully would
  // reach -110. Two seconds are then enough for it to spring back.
  UITest::Drag("Canvas/List", {0, -120}, 12);
  EXPECT_LT(ContentY(), 0.0f);
  EXPECT_GT(ContentY(), -110.0f);  // pulled less than the finger moved
  Frame(120);
  EXPECT_NEAR(ContentY(), 0.0f, 0.5f);
}

TEST_F(ScrollTest, NormalizedPositionMovesTheContent) {
  // The offset is (1 - position) x 400, so 0.5 gives 200.
  scroll->SetVerticalNormalizedPosition(0.0f);
  EXPECT_FLOAT_EQ(ContentY(), 400.0f);
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(ContentY(), 200.0f);
}

TEST_F(ScrollTest, DraggingFromAButtonScrollsInsteadOfClicking) {
  int clicks = 0;
  Button* row = MakeButton("Row", {0, -50, 200, 50}, &clicks, scroll->content->gameObject());
  // Place anchors to the parent's bottom-left corner. Moving the anchors to the top-left keeps the
  // offset of -50, so the row fills the top 50 units of the content and starts out in view.
  row->rectTransform()->SetAnchors({0, 1}, {0, 1});
  // The press lands on the button, but once the pointer passes the threshold the list takes over
  // the drag. The button must then drop its press: no click follows and it does not stay down.
  UITest::Drag("Canvas/List/Viewport/Content/Row", {0, 60}, 6);
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(ContentY(), 0.0f);
  EXPECT_FALSE(row->isPointerDown());
  // The list has to stand still at its top again, so that the row is in view for a plain click.
  scroll->StopMovement();
  scroll->SetVerticalNormalizedPosition(1.0f);
  EXPECT_TRUE(UITest::Click("Canvas/List/Viewport/Content/Row"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, RowsOutsideTheViewportAreClippedAway) {
  GameObject* content = scroll->content->gameObject();
  Image* visible = BoxIn(content, "Visible", {0, -50, 200, 50});
  Image* hidden = BoxIn(content, "Hidden", {0, -450, 200, 50});
  // Measured from the content's top, Visible covers 0..50 and Hidden 400..450. The viewport shows
  // 0..200 at the top of the list and 400..600 at the bottom, so one jump to the end brings Hidden
  // in.
  for (Image* image : {visible, hidden}) image->rectTransform()->SetAnchors({0, 1}, {0, 1});
  UIDrawList list = UIDrawList::Build();
  ASSERT_EQ(list.ItemsOf(visible->gameObject()).size(), 1u);
  EXPECT_TRUE(list.ItemsOf(visible->gameObject())[0]->clipped);
  // The clip rectangle is the list's area in screen pixels.
  EXPECT_EQ(list.ItemsOf(visible->gameObject())[0]->clipRect, (Rect{100, 100, 200, 200}));
  EXPECT_TRUE(list.ItemsOf(hidden->gameObject()).empty());
  // Scrolled into view, it draws.
  scroll->SetVerticalNormalizedPosition(0.0f);
  // A draw list is a snapshot, so a new one has to be built after scrolling.
  EXPECT_EQ(UIDrawList::Build().ItemsOf(hidden->gameObject()).size(), 1u);
}

TEST_F(ScrollTest, WheelScrollsWhereTheMouseIs) {
  InputInjector::MouseMove({200, 200});
  // The wheel input waits for the Frame below, so the settings changed in between still apply to
  // it. Three notches down at a sensitivity of 10 move the content up by 30.
  InputInjector::Scroll({0, -3});
  scroll->scrollSensitivity = 10;
  scroll->movementType = ScrollRect::EMovementType::Clamped;
  Frame();
  EXPECT_FLOAT_EQ(ContentY(), 30.0f);
}

}  // namespace uitest
