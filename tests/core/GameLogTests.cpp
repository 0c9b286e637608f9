// The event feed and the radio queue: lines newest first that fade out on game time and go back
// to the pool, the texts' placeholders, and clips played one after another, each after its click,
// writing their captain's lines as they start.
#include <gtest/gtest.h>

#include "core/CombatFixture.h"
#include "core/GameLog.h"
#include "core/PlaySound.h"
#include "core/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace spacetd {
namespace {

class FeedTest : public test::CombatTest {
 protected:
  void SetUp() override {
    test::CombatTest::SetUp();
    engine::GameObject* line = engine::GameObject::Create("Line");
    line->SetActive(false);
    auto* item = line->AddComponent<GameLogLine>();
    item->group = line->AddComponent<engine::CanvasGroup>();
    item->text = engine::GameObject::Create("Text", line)->AddComponent<engine::Text>();
    engine::GameObject* panel = engine::GameObject::Create("Feed");
    feed = panel->AddComponent<GameLog>();
    feed->logContent = engine::GameObject::Create("Content", panel);
    feed->linePrefab = line;
  }
  /// Game time moves on by `seconds` in frames of 0.02 s.
  static void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) engine::World::Frame(0.02);
  }
  std::vector<float> Alphas() const {
    std::vector<float> alphas;
    const engine::Transform& content = feed->logContent->transform();
    for (int i = 0; i < content.childCount(); ++i)
      if (engine::GameObject* line = content.GetChild(i)->gameObject(); line->activeSelf())
        alphas.push_back(line->GetComponent<GameLogLine>()->group->alpha);
    return alphas;
  }
  static std::shared_ptr<engine::AudioClip> Silence(float seconds) {
    int frames = static_cast<int>(seconds * 1000);
    return engine::AudioClip::Create("silence", frames, 1, 1000, std::vector<float>(static_cast<size_t>(frames), 0.0f));
  }
  GameLog* feed = nullptr;
};

TEST_F(FeedTest, LinesComeNewestFirstFadeAfterFiveSecondsAndAreGoneASecondLater) {
  engine::World::Frame(0.02);
  ASSERT_EQ(GameLog::GetInstance(), feed);
  feed->AddLog("first");
  Run(0.5);
  feed->AddLog("second");
  Run(0.5);
  feed->AddLog("third");
  EXPECT_EQ(feed->ShownLines(), (std::vector<std::string>{"third", "second", "first"}));

  Run(4.3);  // 5.3 s after the first line: it fades, the others are whole
  std::vector<float> alphas = Alphas();
  ASSERT_EQ(alphas.size(), 3u);
  EXPECT_FLOAT_EQ(alphas[0], 1.0f);
  EXPECT_FLOAT_EQ(alphas[1], 1.0f);
  EXPECT_GT(alphas[2], 0.55f);
  EXPECT_LT(alphas[2], 0.85f);

  Run(0.8);  // 6.1 s: the first is gone
  EXPECT_EQ(feed->ShownLines(), (std::vector<std::string>{"third", "second"}));
  Run(1.1);  // 7.2 s: all gone, and a new line reuses a pooled one
  EXPECT_TRUE(feed->ShownLines().empty());
  const int copies = feed->logContent->transform().childCount();
  feed->AddLog("again");
  EXPECT_EQ(feed->logContent->transform().childCount(), copies);
  EXPECT_EQ(Alphas(), (std::vector<float>{1.0f}));
}

TEST_F(FeedTest, EachKindOfLineFillsItsText) {
  feed->texts = GameLogTexts();
  feed->LogPlayerConnected("<color=#FF0000>Ann</color>");
  feed->LogPlayerDisconnected("Bo");
  feed->LogGateDestroyed(false);
  feed->LogGateDestroyed(true);
  feed->LogCaptain("Hold the line");
  feed->ItemUnlocked("Railgun");
  EXPECT_EQ(feed->ShownLines(), (std::vector<std::string>{"Unlocked: Railgun", "Captain: Hold the line",
                                                           "The last warp gate was destroyed", "A warp gate was destroyed",
                                                           "Bo disconnected", "<color=#FF0000>Ann</color> connected"}));
  EXPECT_EQ(FormatOne("{0} and {0}", "x"), "x and x");
  EXPECT_EQ(FormatOne("none", "x"), "none");
}

TEST_F(FeedTest, TheRadioPlaysClipsInTurnEachAfterItsClickAndWritesOnlyTheTextsItHas) {
  engine::GameObject* radio = engine::GameObject::Create("Radio");
  radio->SetActive(false);
  auto* player = radio->AddComponent<PlaySound>();
  player->source = radio->AddComponent<engine::AudioSource>();
  player->radioStart = Silence(0.25f);
  SoundManager* sound = SoundManager::GetInstance();
  sound->queuePlayer = radio;

  sound->PlayQueue(Silence(2.0f), std::string("one"));
  sound->PlayQueue(Silence(0.5f), std::nullopt);
  sound->PlayQueue(Silence(1.0f), std::string("three"));
  ASSERT_NE(sound->QueuePlayer(), nullptr);
  EXPECT_TRUE(feed->ShownLines().empty()) << "the first clip waits for its click";
  Run(0.3);
  EXPECT_EQ(feed->ShownLines(), (std::vector<std::string>{"Captain: one"}));
  // one: click 0.25 + 2 + 1; two: click 0.25 + 0.5 + 1 (no line); three starts after its click at 5.25.
  Run(4.85);  // 5.15 s
  EXPECT_EQ(feed->ShownLines().size(), 1u);
  Run(0.2);  // 5.35 s
  EXPECT_EQ(feed->ShownLines(), (std::vector<std::string>{"Captain: three", "Captain: one"}));
  Run(2.0);
  EXPECT_FALSE(sound->QueuePlayer()->IsPlaying());
  EXPECT_TRUE(sound->QueuePlayer()->clips.empty());
  // An idle queue starts again with the next clip.
  sound->PlayQueue(nullptr, std::string("four"));
  Run(0.3);
  EXPECT_EQ(feed->ShownLines().front(), "Captain: four");
}

}  // namespace
}  // namespace spacetd
