// The reconnection window: when it tries, which join codes and causes retry or stop, what it shows,
// and the time-out of an attempt that never hears back.
#include <gtest/gtest.h>

#include "frontend/FrontendFixture.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/ReconnectWindow.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFactory.h"

namespace spacetd {
namespace {

// Stands in for the network side of the window. It counts the clean-ups, notes the unscaled time
// of each attempt, and answers with `accept` whether a request could be made at all. It reports no
// outcome of an attempt; the tests raise the LobbyManager events themselves.
struct FakeLink : ReconnectWindow::Link {
  int destroyed = 0;
  std::vector<float> attempts;
  bool accept = true;
  void DestroyAllLocal() override { ++destroyed; }
  bool ReconnectAndRejoin() override {
    attempts.push_back(engine::Time::unscaledTime());
    return accept;
  }
};

class Reconnect : public test::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    // The link is a static pointer, so the earlier one is kept and put back in TearDown. Otherwise
    // it would go on pointing at this fixture's member after the fixture is gone.
    saved_ = ReconnectWindow::link;
    ReconnectWindow::link = &link;
    engine::GameObject* object = engine::GameObject::Create("Reconnect");
    window = object->AddComponent<ReconnectWindow>();
    window->textTitle = engine::UIFactory::CreateText(object, "Title", "");
    window->panelReconnect = engine::GameObject::Create("Reconnecting", object);
    window->panelWait = engine::GameObject::Create("HostLeft", object);
    window->panelResult = engine::GameObject::Create("Result", object);
    window->textWait = engine::UIFactory::CreateText(window->panelWait.Get(), "Text", "");
    window->textResult = engine::UIFactory::CreateText(window->panelResult.Get(), "Text", "");
    object->SetActive(false);
  }
  void TearDown() override {
    ReconnectWindow::link = saved_;
    FrontendTest::TearDown();
  }
  // Plays frames of 0.05 s, so Run(0.1) is two frames. Adding up the step may round by a frame,
  // which is why the tests stop a little before or after the moment they check.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 0.05) engine::World::Frame(0.05);
  }
  const std::string& Result() const { return window->textResult->text; }

  FakeLink link;
  ReconnectWindow* window = nullptr;
  ReconnectWindow::Link* saved_ = nullptr;
};

TEST_F(Reconnect, FirstTryAfterOneSecondThenFullServiceRetriesAndAJoinClosesAtOnce) {
  const float opened = engine::Time::unscaledTime();
  window->ShowReconnect();
  EXPECT_EQ(link.destroyed, 1) << "the room's objects come back with the rejoin";
  EXPECT_EQ(window->textTitle->text, "Disconnected");
  Run(0.9);
  EXPECT_TRUE(link.attempts.empty());
  Run(0.2);
  ASSERT_EQ(link.attempts.size(), 1u);
  // The tolerance is one frame of 0.05 s plus rounding, since an attempt can only start on a
  // frame.
  EXPECT_NEAR(link.attempts[0] - opened, 1.0f, 0.06f);
  LobbyManager::OnJoinRoomFail.Invoke(32757, "full");
  Run(0.1);
  EXPECT_TRUE(window->panelResult->activeSelf());
  EXPECT_EQ(Result(), "Max CCU reached. Waiting queue...");
  EXPECT_TRUE(window->panelReconnect->activeSelf());
  // With the 0.1 s already run this makes 4.9 s since the failure, just short of the five-second
  // wait; the next 0.3 s crosses it.
  Run(4.8);
  EXPECT_EQ(link.attempts.size(), 1u);
  Run(0.3);
  ASSERT_EQ(link.attempts.size(), 2u) << "the next try comes five seconds after a full service";
  // A time-out retries without a word.
  LobbyManager::OnReconnectFail.Invoke(engine::EDisconnectCause::ClientTimeout);
  Run(5.2);
  EXPECT_EQ(link.attempts.size(), 3u);
  LobbyManager::OnJoinRoomOk.Invoke();
  EXPECT_FALSE(window->gameObject()->activeSelf()) << "rejoining closes the window at once";
  EXPECT_EQ(window->reconnectStatus, EReconnectStatus::Connected);
  // Twice the retry delay, so a retry left pending by the join would show up as a fourth attempt.
  Run(10);
  EXPECT_EQ(link.attempts.size(), 3u);
}

TEST_F(Reconnect, CodesAndCausesThatStopShowWhy) {
  struct Case {
    int code;
    std::string expected;
  };
  const Case cases[] = {
      {32758, "Failed to reconnect: Game not exist or is finished"},
      {32764, "Failed to reconnect: Game not exist or is finished"},
      {32748, "Failed to reconnect\nno such actor"},
  };
  for (const Case& c : cases) {
    // The same window serves all the cases, so the list is emptied to count this round's attempts
    // alone.
    link.attempts.clear();
    window->ShowReconnect();
    Run(1.1);
    LobbyManager::OnJoinRoomFail.Invoke(c.code, "no such actor");
    // Longer than two retry delays of five seconds, so a code that wrongly retried would be
    // caught.
    Run(12);
    EXPECT_EQ(link.attempts.size(), 1u) << c.code << " stops retrying";
    // The two codes for a missing game use a fixed text and drop the server's message; the third
    // code shows that message on a second line.
    EXPECT_EQ(Result(), c.expected);
    EXPECT_FALSE(window->panelReconnect->activeSelf());
  }
  window->ShowReconnect();
  Run(1.1);
  LobbyManager::OnReconnectFail.Invoke(engine::EDisconnectCause::DisconnectByServerLogic);
  Run(0.1);
  EXPECT_EQ(Result(), "Failed to reconnect\nDisconnectByServerLogic");
  // A request that cannot even be made ends at once.
  link.accept = false;
  window->ShowReconnect();
  Run(1.1);
  // No event is raised in this round: the refused request alone ends it, with the same text as a
  // missing game.
  EXPECT_EQ(Result(), "Failed to reconnect: Game not exist or is finished");
}

TEST_F(Reconnect, AnAttemptThatNeverHearsBackTimesOutAndRetries) {
  window->requestTimeout = 3;
  window->ShowReconnect();
  Run(1.1);
  ASSERT_EQ(link.attempts.size(), 1u);
  // The attempt starts at about 1 s, is given up 3 s later, and the next follows after the usual 5
  // s, at about 9 s. The test stands at about 9.3 s by now.
  Run(3 + 5 + 0.2);
  EXPECT_EQ(link.attempts.size(), 2u);
}

TEST_F(Reconnect, TheFinalViews) {
  // The player's name looks like markup on purpose. Parsing and joining the text again gives what
  // is shown, and the tags must come out as plain characters instead of making the name bold.
  window->ShowHostDisconnected("<b>Al</b>");
  EXPECT_EQ(window->textTitle->text, "Host disconnected");
  EXPECT_TRUE(window->panelWait->activeSelf());
  EXPECT_FALSE(window->panelReconnect->activeSelf());
  EXPECT_EQ(engine::RichText::Join(engine::RichText::Parse(window->textWait->text, {})),
            "Host player <b>Al</b> disconnected.\nUnable to continue the game :-(");
  // Neither final view may start the retry timer, so ten seconds must pass without an attempt,
  // here and again after the second view.
  Run(10);
  EXPECT_TRUE(link.attempts.empty());
  window->ShowDisconnect();
  EXPECT_EQ(Result(), "Disconnected by timeout.\nUnable to reconnect :-(");
  EXPECT_FALSE(window->panelWait->activeSelf());
  Run(10);
  EXPECT_TRUE(link.attempts.empty());
}

}  // namespace
}  // namespace spacetd
