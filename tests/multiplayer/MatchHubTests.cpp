// The match hub against a room server in this process: the count-in of loaded players, the start
// time only the master writes once every player has loaded, the count-down text, starting money,
// bots for the free places, and a late arrival starting at once with no money.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "rounds/PlayerController.h"
#include "frontend/FrontendFixture.h"
#include "host/ScriptRunner.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetLoader.h"
#include "multiplayer/NetScores.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetTestRig.h"
#include "platform/storage/Resources.h"
#include "scenes/SceneTable.h"

namespace spacetd {
namespace {

// This game plays through the one client behind Network, while the other players are bare rig
// peers without a hub. What a loaded game would send, such as the loaded mark, a test has to send
// for them.
class MatchHub : public test::FrontendTest {
 protected:
  // A fatal failure here makes gtest skip the test body, so tests can count on a running server.
  // The scenes are registered before any test loads one by its index.
  void SetUp() override {
    FrontendTest::SetUp();
    ASSERT_TRUE(rig.Started());
    RegisterScenes();
  }
  // The world is reset before the client, so scene objects are gone before the client they talk to
  // is replaced. The rig is a member and outlives both calls, as gtest destroys the fixture after
  // TearDown.
  void TearDown() override {
    engine::World::Reset();
    Network::ResetClient();
    FrontendTest::TearDown();
  }

  /// Frames of this game and the server and the other peers, until `done` (false after 20 s).
  bool Pump(const std::function<bool()>& done, int timeoutMs = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      // Both sides must take turns: the rig moves the server and the peers, the frame moves this
      // game. `done` is asked only after a full turn, so even a condition that already holds costs
      // one frame.
      rig.PumpOnce();
      engine::World::Frame(0.02);
      if (done()) return true;
      // A turn takes little more than a millisecond of real time but gives the game 0.02 s, so
      // game time can run well ahead of the timeout, which is in real time.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Asks Network on every call, so no test keeps a reference to a client that ResetClient has
  // replaced.
  engine::NetClient& Me() { return Network::Client(); }
  // The nickname is set before connecting. If the connection cannot even be started, the &&
  // returns false at once without pumping until the timeout.
  bool Connect(const std::string& nick) {
    Me().SetNickName(nick);
    return Me().ConnectToAddress("127.0.0.1", rig.Port()) && Pump([&] { return Me().IsConnectedAndReady(); });
  }
  // Written by hand instead of with NetLoader::MakeRoomOptions: it guards properties but names no
  // guarded calls, which the end message test relies on.
  static engine::RoomOptions Options(int maxPlayers) {
    engine::RoomOptions options;
    options.maxPlayers = static_cast<uint8_t>(maxPlayers);
    options.customProperties = {{"m", int32_t(3)}, {"bots", true}};
    options.masterOnlyProperties = {LobbyManager::START_TIME, "bots", "start"};
    return options;
  }
  // Null means either no room or no such key. The pointer leads into the room's own map, so read
  // it at once and ask again after pumping, when the server may have changed the room.
  const engine::NetValue* RoomProperty(const std::string& key) {
    const engine::NetRoom* room = Me().CurrentRoom();
    if (!room) return nullptr;
    auto it = room->properties.find(key);
    return it == room->properties.end() ? nullptr : &it->second;
  }
  // The hub must exist as soon as the scene is loaded, before any frame has run. Tests use this to
  // look at its state ahead of its first frame.
  void LoadMatch() {
    ASSERT_TRUE(engine::SceneManager::LoadScene(kMatchSceneIndex));
    ASSERT_NE(LobbyManager::Instance(), nullptr);
  }

  // Each test has its own fixture object, so the server and its rooms are new for every test.
  engine::nettest::NetRig rig;
};

// Two rounds, one with free places and one with a full room. Only the number of bots may differ
// between them.
TEST_F(MatchHub, TheMasterWritesTheStartTimeOnlyOnceEveryPlayerHasLoaded) {
  for (int places : {4, 2}) {
    SCOPED_TRACE("a room for " + std::to_string(places));
    engine::nettest::TestPeer& other = rig.AddClient("Bravo" + std::to_string(places));
    ASSERT_TRUE(Connect("Alpha"));
    ASSERT_TRUE(Me().CreateRoom(Options(places)));
    ASSERT_TRUE(Pump([&] { return Me().InRoom(); }));
    ASSERT_TRUE(rig.Join(other, Me().CurrentRoom()->name));
    ASSERT_TRUE(Pump([&] { return Me().CurrentRoom()->ActivePlayerCount() == 2; }));
    LoadMatch();
    LobbyManager* hub = LobbyManager::Instance();
    // The master has loaded (its "rdy" is set on its first frame); the other player holds the start back.
    ASSERT_TRUE(Pump([&] {
      // The player is looked up anew on every turn, and it is enough that the key is there,
      // whatever its value.
      const engine::NetPlayer* me = Me().CurrentRoom()->Player(Me().LocalActorNumber());
      return me && me->properties.count(LobbyManager::PLAYER_LOADED_LEVEL);
    }));
    // The condition never holds, so this only lets 150 ms pass. A start that came too early would
    // have time to show before the checks below.
    Pump([] { return false; }, 150);
    EXPECT_EQ(RoomProperty(LobbyManager::START_TIME), nullptr);
    EXPECT_FALSE(hub->gameStarted);
    EXPECT_EQ(hub->infoText->text, "Waiting for other players...");
    EXPECT_EQ(PlayerController::Credits, 5000) << "the master starts with the full amounts";
    EXPECT_EQ(PlayerController::Crystals, 500);

    // The peer has no game that could load, so it sets the mark itself. That is the last one
    // missing, and the master may write the start time.
    other->SetPlayerProperties({{LobbyManager::PLAYER_LOADED_LEVEL, true}});
    ASSERT_TRUE(Pump([&] { return hub->gameStarted; }));
    ASSERT_NE(RoomProperty(LobbyManager::START_TIME), nullptr);
    // Copied as a number, because the second ready mark further down replaces the property and the
    // old value is still needed to compare.
    const float start = RoomProperty(LobbyManager::START_TIME)->AsFloat();
    EXPECT_EQ(hub->startTime, start);
    EXPECT_EQ(hub->initCount, 1);
    // Read right after the hub started. More frames would run the count-down on, so this check
    // must stay ahead of the next Pump.
    EXPECT_EQ(hub->infoText->text, "All players are ready\nGame starts in 5");
    ASSERT_TRUE(Pump([&] { return NetScores::Instance() != nullptr; })) << "the master's scoreboard";

    // Bots take the free places only: places 2 and 3 of four, none in a full room.
    std::vector<int> bots;
    for (const MatchStats& record : hub->listBots) bots.push_back(record.botIndex);
    EXPECT_EQ(bots, places == 4 ? std::vector<int>({2, 3}) : std::vector<int>());

    // A later "rdy" makes a new start time; a started hub does not start again.
    other->SetPlayerProperties({{LobbyManager::PLAYER_LOADED_LEVEL, false}});
    Pump([] { return false; }, 100);
    other->SetPlayerProperties({{LobbyManager::PLAYER_LOADED_LEVEL, true}});
    ASSERT_TRUE(Pump([&] { return RoomProperty(LobbyManager::START_TIME)->AsFloat() != start; }));
    // The new start time is in the room now. These extra turns give the hub the chance to react to
    // it wrongly before the two checks.
    Pump([] { return false; }, 50);
    EXPECT_EQ(hub->initCount, 1);
    EXPECT_EQ(hub->startTime, start);

    // Skips the rest of the count-down, so the next frames end the timer and hide the popup.
    hub->countdownTime = 0;
    ASSERT_TRUE(Pump([&] { return !hub->isTimerRunning; }));
    EXPECT_FALSE(hub->popupText->activeSelf());

    // Makes the second round start clean: both players leave, then the world and client are reset
    // in the order of TearDown, and the scenes are registered as in SetUp.
    Me().LeaveRoom();
    other->LeaveRoom();
    Pump([&] { return !Me().InRoom() && !other->InRoom(); });
    engine::World::Reset();
    Network::ResetClient();
    RegisterScenes();
  }
}

TEST_F(MatchHub, ALateArrivalStartsAtOnceWithNoMoney) {
  engine::nettest::TestPeer& other = rig.AddClient("Bravo");
  std::string room = rig.Host(other, Options(4));
  ASSERT_FALSE(room.empty());
  // The peer that made the room is its master and may write this. A start time 100 s below zero
  // lies so far back that the count-down has run out.
  other->SetRoomProperties({{LobbyManager::START_TIME, -100.0f}});
  ASSERT_TRUE(Connect("Charlie"));
  ASSERT_TRUE(Me().JoinRoom(room));
  // Being in the room is not enough: the start time must have arrived too, because the hub decides
  // while loading whether this player is late.
  ASSERT_TRUE(Pump([&] { return Me().InRoom() && RoomProperty(LobbyManager::START_TIME); }));
  // An odd amount, so that the 0 below can only come from the hub and not from credits that were
  // never touched.
  PlayerController::Credits = 77;
  LoadMatch();
  LobbyManager* hub = LobbyManager::Instance();
  EXPECT_EQ(PlayerController::Credits, 0);
  EXPECT_EQ(PlayerController::Crystals, 0);
  EXPECT_TRUE(hub->gameStarted);
  EXPECT_EQ(hub->initCount, 0) << "it waits for its first frame, when the room's objects are in";
  // One frame by hand and not Pump, because the test is about exactly the first frame: initCount
  // goes from 0 to 1 in it.
  engine::World::Frame(0.02);
  EXPECT_EQ(hub->initCount, 1);
  EXPECT_FALSE(hub->isTimerRunning) << "the count-down is long over: the match starts on the first frame";
  EXPECT_TRUE(hub->listBots.empty()) << "only the master registers bots";
  // The start time a non-master writes is refused by the room (and the client holds it back).
  EXPECT_FALSE(Me().SetRoomProperties({{LobbyManager::START_TIME, 5.0f}}));
}

TEST_F(MatchHub, APlayerWhoComesAfterAnotherLeftGetsAStatisticsLine) {
  engine::nettest::TestPeer& leaver = rig.AddClient("Bravo");
  engine::nettest::TestPeer& newcomer = rig.AddClient("Delta");
  ASSERT_TRUE(Connect("Alpha"));
  ASSERT_TRUE(Me().CreateRoom(Options(3)));
  ASSERT_TRUE(Pump([&] { return Me().InRoom(); }));
  ASSERT_TRUE(rig.Join(leaver, Me().CurrentRoom()->name));
  // Counts all entries, active or not. Below, the count has to fall to 1, so the leaver's entry
  // must be gone and not merely inactive.
  ASSERT_TRUE(Pump([&] { return Me().CurrentRoom()->players.size() == 2; }));
  LoadMatch();
  LobbyManager* hub = LobbyManager::Instance();
  ASSERT_EQ(hub->GetPlayerStatsList().size(), 2u);
  // Waiting for the leave to arrive before the newcomer joins keeps the two events apart. The room
  // then goes from 2 to 1 and back to 2 players, so comparing counts alone would not reveal the
  // change.
  leaver->LeaveRoom();
  ASSERT_TRUE(Pump([&] { return Me().CurrentRoom()->players.size() == 1; }));
  ASSERT_TRUE(rig.Join(newcomer, Me().CurrentRoom()->name));
  ASSERT_TRUE(Pump([&] { return Me().CurrentRoom()->players.size() == 2; }));
  // Two lines for two players in the room, but the newcomer's was missing until asked for.
  std::vector<int> actors;
  for (const MatchStats& record : hub->GetPlayerStatsList()) actors.push_back(record.actorId);
  EXPECT_NE(std::find(actors.begin(), actors.end(), newcomer->LocalActorNumber()), actors.end());
  // The line added later must be sorted in by actor number and not just put at the end without
  // regard to order.
  EXPECT_TRUE(std::is_sorted(actors.begin(), actors.end()));
}

// A player who drops while the match loads keeps a place for rejoining but holds nothing back:
// once everyone still connected has loaded, the count-down starts.
TEST_F(MatchHub, APlayerWhoDropsWhileLoadingDoesNotHoldBackTheStart) {
  engine::nettest::TestPeer& dropper = rig.AddClient("Bravo");
  engine::nettest::TestPeer& loader = rig.AddClient("Charlie");
  engine::RoomOptions options = Options(3);
  // One minute is longer than the 20 s a Pump may take, so the dropped player's entry cannot run
  // out during the waits that look for it.
  options.playerTtlMs = 60000;
  ASSERT_TRUE(Connect("Alpha"));
  ASSERT_TRUE(Me().CreateRoom(options));
  ASSERT_TRUE(Pump([&] { return Me().InRoom(); }));
  ASSERT_TRUE(rig.Join(dropper, Me().CurrentRoom()->name));
  ASSERT_TRUE(rig.Join(loader, Me().CurrentRoom()->name));
  ASSERT_TRUE(Pump([&] { return Me().CurrentRoom()->ActivePlayerCount() == 3; }));
  LoadMatch();
  LobbyManager* hub = LobbyManager::Instance();
  // Read before leaving, while the peer still has its number in this room. The entry is looked up
  // by it afterwards.
  const int dropped = dropper->LocalActorNumber();
  // With true the peer leaves but may come back, so its entry stays and turns inactive, unlike the
  // plain LeaveRoom that removes it.
  ASSERT_TRUE(dropper->LeaveRoom(true));
  ASSERT_TRUE(Pump([&] {
    const engine::NetPlayer* player = Me().CurrentRoom()->Player(dropped);
    return player && player->isInactive;
  })) << "the dropped player keeps its place, inactive";
  // The loader has not set its mark yet, so the drop alone must not start the match.
  EXPECT_FALSE(hub->gameStarted);
  loader->SetPlayerProperties({{LobbyManager::PLAYER_LOADED_LEVEL, true}});
  ASSERT_TRUE(Pump([&] { return hub->gameStarted; })) << "the inactive player held the start back";
  EXPECT_NE(RoomProperty(LobbyManager::START_TIME), nullptr);
}

// This room sets no master-only calls, so the server passes a guest's end message on: refusing it
// is the scoreboard's own check. The message is well formed (a victory for everyone), so only that
// check stands between it and the end of the match.
TEST_F(MatchHub, AWellFormedEndMessageFromAGuestEndsNothingAndTheMastersEndsTheMatch) {
  engine::nettest::TestPeer& other = rig.AddClient("Bravo");
  ASSERT_TRUE(Connect("Alpha"));
  ASSERT_TRUE(Me().CreateRoom(Options(2)));
  ASSERT_TRUE(Pump([&] { return Me().InRoom(); }));
  ASSERT_TRUE(rig.Join(other, Me().CurrentRoom()->name));
  ASSERT_TRUE(Pump([&] { return Me().CurrentRoom()->ActivePlayerCount() == 2; }));
  LoadMatch();
  // The guest's mark completes the loaded players. The match starts, and the master's scoreboard
  // appears as a result.
  other->SetPlayerProperties({{LobbyManager::PLAYER_LOADED_LEVEL, true}});
  ASSERT_TRUE(Pump([&] { return NetScores::Instance() != nullptr; })) << "the master's scoreboard";
  const int board = NetScores::Instance()->viewId;
  // The guest addresses its call to this view, so its own client must have learnt of the object
  // first.
  ASSERT_TRUE(Pump([&] { return other->FindView(board) != nullptr; })) << "the guest knows the scoreboard";
  ASSERT_FALSE(LobbyManager::GameOver);

  MatchStats master = MatchStats::ForPlayer(Me().LocalActorNumber(), "Alpha");
  MatchStats guest = MatchStats::ForPlayer(other->LocalActorNumber(), "Bravo");
  master.victory = guest.victory = true;
  // The bytes come from the game's own writer, and ReadEnd accepts them. If the match goes on, the
  // reason is the sender and not a broken message.
  const std::vector<uint8_t> forged = NetScores::WriteEnd({master, guest}, {});
  ASSERT_TRUE(NetScores::ReadEnd(forged)) << "a message any peer would read";
  // Capturing begins before the call is sent, so the refusal cannot be logged unseen. The text
  // below must match the logged line word for word, actor number included.
  engine::LogCapture log;
  ASSERT_TRUE(other->Rpc(board, NetScores::kEndMethod, engine::ERpcTarget::All, {forged}));
  const std::string refusal = "an end message from actor " + std::to_string(other->LocalActorNumber()) +
                              ", who is not the master, was dropped";
  // Waits for either outcome, so a wrongly accepted message fails at once and not after the full
  // timeout. The next two checks tell which one it was.
  ASSERT_TRUE(Pump([&] { return LobbyManager::GameOver || log.Contains(refusal); }));
  EXPECT_FALSE(LobbyManager::GameOver) << "the guest's end message ended the match";
  EXPECT_TRUE(log.Contains(refusal));

  // The counterpart: the same path does end the match when the master sends the message, so the
  // earlier false was not due to a dead path.
  NetScores::Instance()->FinishGame();
  ASSERT_TRUE(Pump([&] { return LobbyManager::GameOver; })) << "the master's own end message";
}

TEST_F(MatchHub, TheScriptMakesItsRoomsWithTheLobbysOptionsForTheMode) {
  struct Frames : ScriptContext {
    std::ostringstream out;
    // Runs only this game's frames and not the rig, so the server does not answer while the script
    // runs. The room comes into being in the Pump after it.
    void RunFrames(int count) override {
      for (int i = 0; i < count; ++i) engine::World::Frame(0.02);
    }
    // The cast rounds down to whole frames: 1 s gives 50 frames, 0.05 s gives 2.
    void RunSeconds(double seconds) override { RunFrames(static_cast<int>(seconds / 0.02)); }
    std::ostream& Out() override { return out; }
  } frames;
  engine::nettest::Recorder mine;
  // The client is given the address of a local object, so the listener is removed again before the
  // test ends.
  Me().AddListener(&mine);
  ASSERT_TRUE(Connect("Alpha"));
  ScriptRunner script;
  std::string error;
  ASSERT_TRUE(script.LoadText("mp create 2 0 1\n", "create.txt", error)) << error;
  ASSERT_TRUE(script.Run(frames, error)) << error;
  ASSERT_TRUE(Pump([&] { return Me().InRoom(); }));

  const ScriptableNetMode* mode = nullptr;
  // The expected options come from the same stored mode that the game loads, so a change to its
  // number of places does not break the test.
  for (const ScriptableNetMode* known : engine::Resources::LoadAll<ScriptableNetMode>("Multiplayer/Modes"))
    if (known->lobbyMode == ELobbyMode::WarpGates_3) mode = known;
  ASSERT_NE(mode, nullptr);
  const engine::RoomOptions lobby = NetLoader::MakeRoomOptions(*mode, true);
  const engine::NetRoom& room = *Me().CurrentRoom();
  EXPECT_EQ(room.maxPlayers, lobby.maxPlayers) << "the mode's places";
  EXPECT_EQ(room.masterOnlyProperties, lobby.masterOnlyProperties);
  EXPECT_EQ(room.lobbyProperties, lobby.lobbyProperties);
  EXPECT_EQ(room.playerTtlMs, lobby.playerTtlMs);
  EXPECT_EQ(room.cleanupCacheOnLeave, lobby.cleanupCacheOnLeave);
  EXPECT_EQ(room.properties.at("m").AsInt32(), 2);
  EXPECT_TRUE(room.properties.at("bots").AsBool());

  // The mode's owner-only calls hold: another player's turret skin is not this player's to set.
  engine::nettest::TestPeer& other = rig.AddClient("Bravo");
  ASSERT_TRUE(rig.Join(other, room.name));
  const int turret = other->Instantiate("Probe", {}, {});
  ASSERT_TRUE(Pump([&] { return Me().FindView(turret) != nullptr; }));
  // The client lets the call go out although the turret is not its own. The refusal comes back
  // later and has to be pumped for.
  ASSERT_TRUE(Me().Rpc(turret, "SkinBot", engine::ERpcTarget::OthersBuffered, {std::vector<uint8_t>{1, 2, 3}}));
  ASSERT_TRUE(Pump([&] { return !mine.refusals.empty(); }));
  EXPECT_EQ(mine.refusals[0].method, "SkinBot");
  Me().RemoveListener(&mine);
}

}  // namespace
}  // namespace spacetd
