// The first start's graphics quality: the best preset that holds 30 frames a second.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/QualityProbe.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd::test {
namespace {

TEST(QualityProbeTest, ChoosesTheFirstPresetFromTheTopWhoseFramesHoldThirtyASecond) {
  struct Case {
    std::vector<double> secondsFromBest;
    int chosen;
  };
  // Times measured on a software-GL machine: Ultra 0.058 s down to Very Low 0.024 s.
  const Case cases[] = {
      {{0.020}, 5},                                     // the best preset holds at once
      {{0.058, 0.050, 0.041, 0.037, 0.030}, 1},         // Low is the first at or under 1/30 s
      {{0.058, 0.050, 0.041, 0.037, 0.034, 0.024}, 0},  // only Very Low holds
      {{0.2, 0.2, 0.2, 0.2, 0.2, 0.2}, 0},              // none holds: the lowest preset
      {{0.04, 1.0 / 30.0}, 4},                          // exactly 30 a second holds
  };
  for (const Case& c : cases) EXPECT_EQ(QualityProbe::Choose(5, c.secondsFromBest), c.chosen);
}

TEST(QualityProbeTest, AHeadlessRunThatDrawsNothingNeverProbes) {
  engine::PlayerPrefs::DeleteAll();
  EXPECT_FALSE(QualityProbe::Needed());
}

}  // namespace
}  // namespace spacetd::test
