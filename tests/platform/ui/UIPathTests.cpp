// Finding elements by path, and the helpers scripts use to read and press them.
#include <functional>

#include "UIFixture.h"
#include "platform/engine/Prefabs.h"
#include "platform/ui/UIPath.h"

namespace uitest {

class UIPathTest : public UITestBase {
 protected:
  void SetUp() override {
    // The base goes first because Box and MakeButton need its canvas. The result is the tree
    // Canvas/Menu/Start, with Start placed relative to Menu.
    UITestBase::SetUp();
    menu = Box("Menu", {0, 0, 400, 300});
    start = MakeButton("Start", {10, 10, 100, 30}, &clicks, menu->gameObject());
  }
  Image* menu = nullptr;
  Button* start = nullptr;
  int clicks = 0;
};

// A path with slashes starts at a root and names every level: "Canvas/Start" skips Menu and
// "Menu/Start" does not begin at the root, so both find nothing. A single name is looked up at any
// depth. UIPath::Of goes the other way and gives the full path.
TEST_F(UIPathTest, FindsByPathAndByName) {
  EXPECT_EQ(UIPath::Find("Canvas/Menu/Start"), start->gameObject());
  EXPECT_EQ(UIPath::Find<Button>("Canvas/Menu/Start"), start);
  EXPECT_EQ(UIPath::Find("Start"), start->gameObject());
  EXPECT_EQ(UIPath::Find("Canvas/Start"), nullptr);
  EXPECT_EQ(UIPath::Find("Menu/Start"), nullptr);
  EXPECT_EQ(UIPath::Find(""), nullptr);
  EXPECT_EQ(UIPath::Of(start->gameObject()), "Canvas/Menu/Start");
}

TEST_F(UIPathTest, InactiveOnlyWhenAsked) {
  // Only the parent is switched off. Start must drop out as well, because an element counts as
  // active only if all its ancestors are.
  menu->gameObject()->SetActive(false);
  EXPECT_EQ(UIPath::Find("Canvas/Menu/Start"), nullptr);
  EXPECT_EQ(UIPath::Find("Start"), nullptr);
  EXPECT_EQ(UIPath::Find("Canvas/Menu/Start", true), start->gameObject());
}

TEST_F(UIPathTest, SameNamedSiblingsAreAllTried) {
  Image* first = Box("Row", {0, 0, 10, 10}, menu->gameObject());
  Image* second = Box("Row", {0, 0, 10, 10}, menu->gameObject());
  BoxIn(second->gameObject(), "Label", {0, 0, 5, 5});
  // The first Row comes earlier but is inactive and has no Label, so both lookups succeed only if
  // the search goes on to its sibling.
  first->gameObject()->SetActive(false);
  EXPECT_EQ(UIPath::Find("Canvas/Menu/Row"), second->gameObject());
  EXPECT_NE(UIPath::Find("Canvas/Menu/Row/Label"), nullptr);
}

TEST_F(UIPathTest, TemplatesAreNotInTheScene) {
  // The template's root shares the name of the live canvas, so a search that took in templates
  // would find "Canvas/Secret". Asking for inactive objects too shows that the result does not
  // hang on their active state.
  Prefabs::BuildTemplate([] {
    GameObject* t = GameObject::Create("Canvas");
    GameObject::Create("Secret", t);
    return t;
  });
  EXPECT_EQ(UIPath::Find("Canvas/Secret", true), nullptr);
  EXPECT_EQ(UIPath::Find("Secret", true), nullptr);
}

TEST_F(UIPathTest, ClickByPathPressesTheButton) {
  EXPECT_TRUE(UITest::Click("Canvas/Menu/Start"));
  EXPECT_EQ(clicks, 1);
  // The return value tells whether there was an element to press: a missing one and an inactive
  // one both give false, and the count stays at 1.
  EXPECT_FALSE(UITest::Click("Canvas/Menu/Missing"));
  start->gameObject()->SetActive(false);
  EXPECT_FALSE(UITest::Click("Canvas/Menu/Start"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIPathTest, TextOfReadsLabelsAndFields) {
  EXPECT_EQ(UITest::TextOf("Canvas/Menu/Start"), "Start");
  // The text comes back as stored, with its tags. Menu has no text of its own, so the label found
  // below it is used. A path that leads nowhere gives an empty string, not an error.
  start->GetComponentInChildren<Text>()->text = "<b>Go</b>";
  EXPECT_EQ(UITest::TextOf("Canvas/Menu/Start/Text"), "<b>Go</b>");
  EXPECT_EQ(UITest::TextOf("Canvas/Menu"), "<b>Go</b>");
  EXPECT_EQ(UITest::TextOf("Canvas/Nothing"), "");
}

struct VisibilityCase {
  const char* name;
  // Gets the elements as arguments because the table is built before any fixture, and so before
  // menu and start, exists.
  std::function<void(Image* menu, Button* start)> hide;
  bool visible;
};

// UIPathTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class VisibilityCases : public UIPathTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(VisibilityCases, IsVisible) {
  GetParam().hide(menu, start);
  EXPECT_EQ(UITest::IsVisible("Canvas/Menu/Start"), GetParam().visible);
}

// A scale of zero on one axis is enough to hide an element, on itself or on a parent. A group's
// alpha reaches its children too, whereas blocksRaycasts concerns pointer hits and leaves
// visibility alone.
INSTANTIATE_TEST_SUITE_P(
    UIPath, VisibilityCases,
    ::testing::Values(VisibilityCase{"Shown", [](Image*, Button*) {}, true},
                      VisibilityCase{"ParentInactive", [](Image* m, Button*) { m->gameObject()->SetActive(false); }, false},
                      VisibilityCase{"ParentSquashedOnX", [](Image* m, Button*) { m->transform()->SetLocalScale({0, 1, 1}); }, false},
                      VisibilityCase{"SelfSquashed", [](Image*, Button* s) { s->transform()->SetLocalScale({0, 0, 0}); }, false},
                      VisibilityCase{"GroupFadedOut", [](Image* m, Button*) { m->gameObject()->AddComponent<CanvasGroup>()->alpha = 0; }, false},
                      VisibilityCase{"GroupFadedButChildIgnoresIt",
                                     [](Image* m, Button* s) {
                                       m->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
                                       // Start's own group cuts it off from Menu's alpha of 0, so
                                       // its own alpha decides.
                                       s->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
                                     },
                                     true},
                      VisibilityCase{"BlockingOffStillVisible",
                                     [](Image* m, Button*) { m->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace uitest
