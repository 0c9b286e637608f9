// Graphics quality levels: what each of the six levels asks of the renderer.
#include <gtest/gtest.h>

#include "platform/engine/Application.h"

namespace {

using engine::QualityLevel;
using engine::QualitySettings;

// Compares each quality level with the one below it, pins the values of the two ends of the table,
// and then checks how out-of-range numbers are handled. Both tests go through the static
// QualitySettings. Reading a level by number leaves the current one alone, but SetQualityLevel
// changes it for the whole program, so the second test saves it and puts it back.
TEST(QualityLevels, EachLevelUpDrawsAtLeastAsMuchAsTheOneBelow) {
  const char* names[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  ASSERT_EQ(QualitySettings::levelCount(), 6);
  for (int level = 0; level < QualitySettings::levelCount(); ++level) {
    SCOPED_TRACE(level);
    const QualityLevel& q = QualitySettings::Level(level);
    EXPECT_STREQ(q.name, names[level]);
    EXPECT_STREQ(QualitySettings::LevelName(level), names[level]);
    EXPECT_GT(q.particleShare, 0.0f);
    EXPECT_LE(q.particleShare, 1.0f);
    EXPECT_GE(q.bloomLevels, 1);
    EXPECT_GT(q.shadowResolution, 0) << "the Shadows switch, not the level, turns shadows off";
    // Level 0 has nothing below it to compare with, but its own ranges have been checked by now.
    if (level == 0) continue;
    const QualityLevel& below = QualitySettings::Level(level - 1);
    EXPECT_GE(q.antiAliasing, below.antiAliasing);
    EXPECT_GE(q.particleShare, below.particleShare);
    // Runs opposite to the other comparisons: the value divides the screen size, so a smaller
    // number means a larger bloom image.
    EXPECT_LE(q.bloomDownsample, below.bloomDownsample);
    EXPECT_GE(q.bloomLevels, below.bloomLevels);
    EXPECT_GE(q.shadowResolution, below.shadowResolution);
    EXPECT_GE(q.shadowDistance, below.shadowDistance);
  }
  // The lowest draws the phone's bloom (a quarter and an eighth of the screen), no
  // multisampling and a quarter of the particles; the highest all of them, multisampled.
  const QualityLevel& lowest = QualitySettings::Level(0);
  EXPECT_EQ(lowest.antiAliasing, 0);
  EXPECT_EQ(lowest.bloomDownsample, 4);
  EXPECT_EQ(lowest.bloomLevels, 2);
  EXPECT_FLOAT_EQ(lowest.particleShare, 0.25f);
  const QualityLevel& highest = QualitySettings::Level(5);
  EXPECT_GE(highest.antiAliasing, 4);
  EXPECT_FLOAT_EQ(highest.particleShare, 1.0f);
  EXPECT_GT(highest.bloomLevels, lowest.bloomLevels);
}

TEST(QualityLevels, LevelsOutsideTheTableAreTheNearestOne) {
  const int before = QualitySettings::GetQualityLevel();
  for (auto [asked, taken] : {std::pair{-3, 0}, {0, 0}, {4, 4}, {9, 5}}) {
    QualitySettings::SetQualityLevel(asked);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), taken) << asked;
    // Compares addresses, so the current level must be the table's own entry and not a copy.
    // Asking for -3 ends at entry 0 and asking for 9 at entry 5.
    EXPECT_EQ(&QualitySettings::current(), &QualitySettings::Level(taken));
    EXPECT_EQ(&QualitySettings::Level(asked), &QualitySettings::Level(taken));
  }
  QualitySettings::SetQualityLevel(before);
}

}  // namespace
