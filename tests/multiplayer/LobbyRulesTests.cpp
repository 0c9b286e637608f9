// The lobby's rules (joinable rooms, ready marks, the player count, room options, mode choice) and
// what it does with peers' nicknames, colours and chat before they reach rich text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frontend/FrontendFixture.h"
#include "multiplayer/LobbyText.h"
#include "multiplayer/MultiplayerUI.h"
#include "multiplayer/NetLoader.h"
#include "multiplayer/ScriptableNetMode.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/RichText.h"

namespace spacetd {
namespace {

using LobbyRules = test::FrontendTest;

// Builds a room list entry by hand. A room that has not started has no "start" key at all, rather
// than false, so the rules must read a missing key as not started.
engine::RoomInfo Room(int count, int max, bool started, bool open = true) {
  engine::RoomInfo room;
  room.name = "r";
  room.playerCount = count;
  room.maxPlayers = max;
  room.isOpen = open;
  room.properties["m"] = int32_t{1};
  if (started) room.properties["start"] = true;
  return room;
}

// An empty `ready` leaves the key out, which is a different case from a stored false. Both must
// count as not ready.
engine::NetPlayer Player(int actor, std::optional<bool> ready, bool inactive = false) {
  engine::NetPlayer player;
  player.actorNumber = actor;
  player.isInactive = inactive;
  if (ready) player.properties["ready"] = *ready;
  return player;
}

// Each row changes one reason to refuse. 2/2 is full and 3/2 is over full, so even the mode that
// allows joining at play is refused there. A started room with no known mode is refused as well,
// and the last row has a free place but is closed by isOpen.
TEST_F(LobbyRules, JoinNeedsAFreePlaceAndAStartedRoomNeedsJoinAtPlay) {
  ScriptableNetMode closedMode, openMode;
  openMode.canJoinAtPlay = true;
  struct Case {
    engine::RoomInfo room;
    const ScriptableNetMode* mode;
    bool joinable;
  } cases[] = {
      {Room(1, 2, false), &closedMode, true},   {Room(2, 2, false), &closedMode, false},
      {Room(3, 2, false), &openMode, false},    {Room(1, 2, true), &closedMode, false},
      {Room(1, 2, true), &openMode, true},      {Room(2, 2, true), &openMode, false},
      {Room(1, 2, true), nullptr, false},       {Room(1, 2, false, false), &closedMode, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MultiplayerUI::CanJoin(c.room, c.mode), c.joinable)
        << c.room.playerCount << "/" << c.room.maxPlayers << " started " << MultiplayerUI::IsStarted(c.room.properties);
}

TEST_F(LobbyRules, AllReadyOnlyWhenEveryActivePlayerIsReadyAndTheCountNeverShowsZero) {
  engine::NetRoom room;
  room.maxPlayers = 3;
  // The room has no players yet, so a plain count would give 0/3. The line raises it to 1.
  EXPECT_EQ(MultiplayerUI::PlayersLine(room), "Players (1/3):");
  room.players[1] = Player(1, true);
  room.players[2] = Player(2, std::nullopt);  // no mark yet holds the start back
  EXPECT_FALSE(MultiplayerUI::AllReady(room));
  room.players[2] = Player(2, false);
  EXPECT_FALSE(MultiplayerUI::AllReady(room));
  room.players[2] = Player(2, true);
  room.players[3] = Player(3, false, /*inactive=*/true);  // dropped, not in the player list
  EXPECT_TRUE(MultiplayerUI::AllReady(room));
  // The map holds three entries, but the inactive one is not counted, so the line says 2 and not
  // 3.
  EXPECT_EQ(MultiplayerUI::PlayersLine(room), "Players (2/3):");
  // A forged "ready" of another type is no mark.
  room.players[1].properties["ready"] = std::string("true");
  // Player 2 is ready and player 3 is inactive, so only the type of player 1's mark can turn the
  // answer to false.
  EXPECT_FALSE(MultiplayerUI::AllReady(room));
}

TEST_F(LobbyRules, RoomOptionsListTheKeysAndGuardTheMasterAndOwnerCalls) {
  ScriptableNetMode mode;
  mode.lobbyMode = ELobbyMode::WarpGates_3;
  mode.maxPlayers = 3;
  engine::RoomOptions options = NetLoader::MakeRoomOptions(mode, false);
  // The whole vector is compared, so order counts too. "StartTime" is guarded for the master below
  // but is not among the keys shown in the lobby list.
  EXPECT_EQ(options.lobbyProperties, (std::vector<std::string>{"m", "bots", "start"}));
  for (const char* key : {"m", "bots", "start", "StartTime"})
    EXPECT_NE(std::find(options.masterOnlyProperties.begin(), options.masterOnlyProperties.end(), key),
              options.masterOnlyProperties.end())
        << key;
  EXPECT_EQ(options.maxPlayers, 3);
  // The mode goes into "m" as an int32 number, 2 for WarpGates_3. Get must find exactly that type,
  // since its result is dereferenced here without a check.
  EXPECT_EQ(*options.customProperties["m"].Get<int32_t>(), 2);
  EXPECT_EQ(*options.customProperties["bots"].Get<bool>(), false);
  // By default a dropped player's place is kept for 120000 ms, two minutes, and what players sent
  // stays in the room when they leave.
  EXPECT_EQ(options.playerTtlMs, 120000u);
  EXPECT_EQ(options.emptyRoomTtlMs, 1000u);
  EXPECT_FALSE(options.cleanupCacheOnLeave);
  EXPECT_TRUE(options.isOpen && options.isVisible);
  mode.noTtl = true;
  // The same mode with noTtl turns all three settings round together: no time to come back, no
  // time for an empty room, and cleanup on leaving.
  options = NetLoader::MakeRoomOptions(mode, true);
  EXPECT_EQ(options.playerTtlMs, 0u);
  EXPECT_EQ(options.emptyRoomTtlMs, 0u);
  EXPECT_TRUE(options.cleanupCacheOnLeave);
}

TEST_F(LobbyRules, EachModeNamesWhoMaySendWhat) {
  auto has = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  // `open` lists calls that must stand in neither guard list. A call added to one of them by
  // mistake would stop players from upgrading what they share.
  struct Case {
    ELobbyMode mode;
    std::vector<std::string> ownerOnly, masterOnly, open;
  };
  const Case cases[] = {
      // A turret is its owner's; every player upgrades the master's station.
      {ELobbyMode::WarpGates_2, {"Change", "Upg", "Skn", "SkinBot", "Sync"}, {"RPC_End", "Con", "Dis"}, {"StUpg"}},
      {ELobbyMode::WarpGates_3, {"Change", "Upg", "Skn", "SkinBot", "Sync"}, {"RPC_End", "Con", "Dis"}, {"StUpg"}},
      // Every player upgrades its seat and the shared ship, which the master owns.
      {ELobbyMode::RuzeRidiva, {"ReqTur"}, {"RPC_End", "SetTur", "SetBot", "RelBot", "Spch", "Txt"}, {"Upg", "StUpg"}},
  };
  for (const Case& test : cases) {
    ScriptableNetMode mode;
    mode.lobbyMode = test.mode;
    const engine::RoomOptions options = NetLoader::MakeRoomOptions(mode, true);
    for (const std::string& call : test.ownerOnly) EXPECT_TRUE(has(options.ownerOnlyMethods, call)) << call;
    for (const std::string& call : test.masterOnly) EXPECT_TRUE(has(options.masterOnlyMethods, call)) << call;
    for (const std::string& call : test.open)
      EXPECT_FALSE(has(options.ownerOnlyMethods, call) || has(options.masterOnlyMethods, call)) << call;
    // Comparing with == checks both ways: the voyage must guard "envId", and the other modes must
    // not list it.
    EXPECT_EQ(has(options.masterOnlyProperties, "envId"), test.mode == ELobbyMode::RuzeRidiva);
  }
}

// The steps share one mode object and build on each other, so their order matters: the first check
// needs that no choice is stored under the mode's name yet.
TEST_F(LobbyRules, ModeChoiceAndChatCommands) {
  ScriptableNetMode mode;
  mode.name = "WarpGates_2";
  EXPECT_TRUE(mode.IsSelected());  // never chosen
  mode.SetSelected(false);
  EXPECT_FALSE(mode.IsSelected());
  // The default of -1 tells a missing key from a stored choice. Deselecting writes 0 under "mode_"
  // plus the name, it does not delete the key.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("mode_WarpGates_2", -1), 0);
  mode.SetSelected(true);
  mode.inDevelopment = true;
  EXPECT_FALSE(mode.IsSelected());  // whatever the preference says

  // For a duration it has no text for, GetStats leaves the whole line out instead of printing a
  // bare number.
  mode.duration = static_cast<EGameDuration>(5);
  EXPECT_EQ(mode.GetStats().find("Game duration"), std::string::npos);
  mode.duration = EGameDuration::Fast;
  EXPECT_NE(mode.GetStats().find("Game duration: <color=#00FF00>Fast</color>\n"), std::string::npos);

  EXPECT_EQ(NetLoader::CommandText(0), "Bots added");
  EXPECT_EQ(NetLoader::CommandText(1), "Bots removed");
  // Numbers on both sides of the two known commands give an empty text, so a peer's odd number
  // cannot index out of range.
  EXPECT_EQ(NetLoader::CommandText(2), "");
  EXPECT_EQ(NetLoader::CommandText(-1), "");

  std::vector<const ScriptableNetMode*> modes = {&mode};
  EXPECT_EQ(MultiplayerUI::ModeFor(modes, 1), nullptr);
  mode.lobbyMode = ELobbyMode::WarpGates_2;
  // The mode is still marked as in development here, so the lookup goes by lobbyMode alone and
  // does not ask whether the mode can be chosen.
  EXPECT_EQ(MultiplayerUI::ModeFor(modes, 1), &mode);
  // "m" sent as a string is not converted to a number: the room then has no mode.
  EXPECT_EQ(MultiplayerUI::RoomMode({{"m", std::string("1")}}), std::nullopt);
}

// A round trip: DisplayName escapes the name, Parse reads the markup and Join gives the visible
// text. A tag that still worked would vanish from that text, so equality with the nickname proves
// the escaping. The colour "00FF00><b" would close the colour tag early and open another if it
// were pasted in unchecked.
TEST(LobbyText, PeersMarkupShowsAsWrittenAndOnlySixHexDigitsColourIt) {
  const engine::TextStyle base;
  struct Case {
    std::string nickname;
    std::optional<std::string> color;
    bool coloured;
  } cases[] = {
      {"<size=99>big</size>", std::string("00FF00"), true},
      {"<b>bold", std::string("0a0B0c"), true},
      {"plain", std::string("00FF00><b"), false},
      {"plain", std::string("12345"), false},
      {"plain", std::string("GGGGGG"), false},
      {"plain", std::string("1234567"), false},
      {"plain", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::string shown = LobbyText::DisplayName(c.nickname, c.color);
    const std::vector<engine::TextRun> runs = engine::RichText::Parse(shown, base);
    EXPECT_EQ(engine::RichText::Join(runs), c.nickname) << shown;
    ASSERT_FALSE(runs.empty());
    // Both sides are booleans: the first run must keep the base colour exactly when the row
    // expects no colour.
    EXPECT_EQ(runs.front().color == base.color, !c.coloured) << shown;
  }
  // The line carries its own leading line break, so lines can be joined without a separator.
  const std::string line = LobbyText::MessageLine("Ann", "<size=200>huge</size>");
  EXPECT_EQ(engine::RichText::Join(engine::RichText::Parse(line, base)), "\nAnn : <size=200>huge</size>");
}

// For 0000FF, red and green rise from 0 by 49 % of 255, about 125 or 7D, while blue is already 255
// and stays there. Green's luminance of 0.587 is above 0.55, so it is left alone.
TEST(LobbyText, DarkNameColoursAreLightenedToReadOnTheNavyPanels) {
  struct Case {
    const char* color;
    const char* shown;
  } cases[] = {
      {"0000FF", "7D7DFF"},  // pure blue, luminance 0.114: mixed 49 % toward white to reach 0.55
      {"00FF00", "00FF00"},  // bright green shows as it is
      {"FFFF00", "FFFF00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LobbyText::DisplayName("Ann", std::string(c.color)), std::string("<color=#") + c.shown + ">Ann</color>") << c.color;
}

TEST(LobbyText, LengthsAndLinesFromPeersAreBounded) {
  const std::string longName(100, 'x');
  EXPECT_EQ(LobbyText::DisplayName(longName, std::nullopt), std::string(LobbyText::kMaxNickname, 'x'));
  // Line breaks and tabs become spaces, so a peer cannot start a line that looks like someone
  // else's.
  EXPECT_EQ(LobbyText::Bounded("a\nb\tc", 10), "a b c");
  // The bound counts characters, not bytes: two Cyrillic letters take four bytes in UTF-8 and must
  // not be cut in half.
  EXPECT_EQ(LobbyText::Bounded("ёжик", 2), "ёж");
  EXPECT_EQ(LobbyText::MessageLine("A", std::string(1000, 'y')), "\nA : " + std::string(LobbyText::kMaxMessage, 'y'));
  std::string chat;
  for (int i = 0; i < 100; ++i) chat = LobbyText::AppendLine(chat, "\nline " + std::to_string(i));
  EXPECT_EQ(std::count(chat.begin(), chat.end(), '\n'), static_cast<long>(LobbyText::kMaxChatLines));
  EXPECT_TRUE(chat.ends_with("\nline 99"));
  EXPECT_TRUE(chat.starts_with("\nline 60"));
}

TEST(LobbyText, ChatColoursAreSixHexDigitsOfFullSaturationAndBrightness) {
  for (int i = 0; i < 50; ++i) {
    const std::string color = LobbyText::RandomChatColor();
    ASSERT_TRUE(LobbyText::IsValidColor(color)) << color;
    // std::stoi throws on text that is not a number, so the validity check above must be fatal and
    // come first.
    const int r = std::stoi(color.substr(0, 2), nullptr, 16), g = std::stoi(color.substr(2, 2), nullptr, 16),
              b = std::stoi(color.substr(4, 2), nullptr, 16);
    // Full brightness means that the largest channel is 255, and full saturation that the smallest
    // is 0.
    EXPECT_EQ(std::max({r, g, b}), 255) << color;
    EXPECT_EQ(std::min({r, g, b}), 0) << color;
  }
}

}  // namespace
}  // namespace spacetd
