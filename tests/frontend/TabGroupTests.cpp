// Tab groups: which colour each tab shows as the pointer moves over, leaves and clicks them, and
// the two-speed slider that trails a change of its value.
#include <gtest/gtest.h>

#include "../platform/ui/UIFixture.h"
#include "frontend/NiceSlider.h"
#include "frontend/TabButton.h"
#include "frontend/TabGroup.h"
#include "platform/engine/Time.h"

namespace spacetd::test {

using engine::Color;

// Three tabs side by side in one group: grey normal, blue under the pointer, yellow selected.
class TabGroupTest : public uitest::UITestBase {
 protected:
  void SetUp() override {
    UITestBase::SetUp();
    engine::GameObject* holder = engine::GameObject::Create("Tabs", root());
    group = holder->AddComponent<TabGroup>();
    group->normalColor = kNormal;
    group->enterColor = kEnter;
    group->selectedColor = kSelected;
    for (int i = 0; i < 3; ++i) {
      engine::Image* image = uitest::BoxIn(holder, "Tab" + std::to_string(i), {100.0f * i, 0, 90, 40});
      image->gameObject()->SetActive(false);
      TabButton* tab = image->gameObject()->AddComponent<TabButton>();
      tab->group = group;
      tabs.push_back(tab);
    }
    for (TabButton* tab : tabs) tab->gameObject()->SetActive(true);
  }

  std::vector<Color> Colors() const {
    std::vector<Color> out;
    for (TabButton* tab : tabs) out.push_back(tab->image->color);
    return out;
  }

  static inline const Color kNormal{0.5f, 0.5f, 0.5f, 1};
  static inline const Color kEnter{0, 0, 1, 1};
  static inline const Color kSelected{1, 1, 0, 1};
  engine::PointerEventData data;
  TabGroup* group = nullptr;
  std::vector<TabButton*> tabs;
};

TEST_F(TabGroupTest, HoverPaintsOnlyAnUnselectedTabAndLeavingRestoresTheNormalColours) {
  EXPECT_EQ(Colors(), (std::vector<Color>{kNormal, kNormal, kNormal}));
  EXPECT_EQ(group->SelectedTab(), nullptr);
  tabs[1]->Select();
  tabs[0]->OnPointerEnter(data);
  EXPECT_EQ(Colors(), (std::vector<Color>{kEnter, kSelected, kNormal}));
  // Moving onto the selected tab keeps it selected-coloured and clears the other hover.
  tabs[1]->OnPointerEnter(data);
  EXPECT_EQ(Colors(), (std::vector<Color>{kNormal, kSelected, kNormal}));
  tabs[2]->OnPointerEnter(data);
  EXPECT_EQ(Colors(), (std::vector<Color>{kNormal, kSelected, kEnter}));
  tabs[2]->OnPointerExit(data);
  EXPECT_EQ(Colors(), (std::vector<Color>{kNormal, kSelected, kNormal}));
  group->DeselectAll();
  EXPECT_EQ(Colors(), (std::vector<Color>{kNormal, kNormal, kNormal}));
  EXPECT_EQ(group->SelectedTab(), nullptr);
}

TEST_F(TabGroupTest, AClickSelectsTheTabBeforeItsClickEventIsRaised) {
  std::vector<Color> seen;
  tabs[2]->onClick.Subscribe([&] { seen = Colors(); });
  tabs[0]->Select();
  EXPECT_TRUE(engine::UITest::Click("Canvas/Tabs/Tab2"));
  EXPECT_EQ(group->SelectedTab(), tabs[2]);
  EXPECT_EQ(seen, (std::vector<Color>{kNormal, kNormal, kSelected}));
}

TEST_F(TabGroupTest, TheDefaultTabIsSelectedAgainEveryTimeItIsEnabled) {
  tabs[0]->selectByDefault = true;
  tabs[2]->Select();
  tabs[0]->gameObject()->SetActive(false);
  tabs[0]->gameObject()->SetActive(true);
  EXPECT_EQ(group->SelectedTab(), tabs[0]);
  EXPECT_EQ(Colors(), (std::vector<Color>{kSelected, kNormal, kNormal}));
}

TEST_F(TabGroupTest, AButtonThatSubscribesWhileSelectedIsPaintedSelected) {
  engine::Image* image = uitest::BoxIn(root(), "Late", {0, 100, 90, 40});
  image->gameObject()->SetActive(false);
  TabButton* late = image->gameObject()->AddComponent<TabButton>();
  late->group = group;
  group->selectedTab = late;
  image->gameObject()->SetActive(true);
  EXPECT_EQ(image->color, kSelected);
  // A separate target image is painted instead of the button's own.
  engine::Image* marker = uitest::BoxIn(root(), "Marker", {0, 200, 10, 10});
  tabs[0]->targetImage = marker;
  tabs[0]->SetColor(kEnter);
  EXPECT_EQ(marker->color, kEnter);
  EXPECT_EQ(tabs[0]->image->color, kNormal);
}

class NiceSliderTest : public uitest::UITestBase {};

TEST_F(NiceSliderTest, TheFillFollowsADropQuicklyAndABandTrailsARise) {
  engine::Image* fill = Box("Fill", {0, 0, 100, 10});
  engine::Image* band = Box("Band", {0, 0, 100, 10});
  engine::GameObject* holder = engine::GameObject::Create("Slider", root());
  holder->SetActive(false);
  auto* slider = holder->AddComponent<NiceSlider>();
  slider->fillImage = fill;
  slider->handle = band->rectTransform();
  slider->hFactor = slider->hFactor2 = 0.5f;
  slider->SetValue(0.2f);
  holder->SetActive(true);
  // The quick level closes 58 % of its gap per 0.1 s update: after 0.5 s it is at 0.2.
  engine::World::RunFor(0.5);
  EXPECT_NEAR(slider->hFactor, 0.2f, 0.01f);
  EXPECT_NEAR(fill->fillAmount(), 0.2f, 0.01f);
  EXPECT_GT(slider->hFactor2, 0.4f);  // the trailing level still marks the old value
  EXPECT_NEAR(band->rectTransform()->anchorMax().x, slider->hFactor2, 1e-5f);
  slider->SetValue(0.5f);
  engine::World::RunFor(0.5);
  // Going back up, the fill shows the trailing level and the band reaches the quick one.
  EXPECT_NEAR(fill->fillAmount(), slider->hFactor2, 1e-5f);
  EXPECT_NEAR(band->rectTransform()->anchorMax().x, 0.5f, 0.01f);
  EXPECT_LT(slider->hFactor2, 0.45f);
  slider->SetValue(7);
  EXPECT_EQ(slider->value, 1.0f);
}

}  // namespace spacetd::test
