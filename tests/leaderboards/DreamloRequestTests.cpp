// What the scores component asks the board service for and what it makes of the answers: the
// ban flag, the version check, the uploads, the rounds board and the board downloads.
#include "LeaderboardFixture.h"
#include "rounds/RoundStat.h"

namespace spacetd::test {
namespace {

using BanTest = LeaderboardTest;

// The presence of the key is the ban, not its value, so even 0 bans. It takes effect within
// InitDreamlo, before any frame has run.
TEST_F(BanTest, AStoredFlagOfAnyValueBansWithoutAsking) {
  engine::ProtectedPrefs::SetInt(DreamloScores::kBannedKey, 0);
  client->InitDreamlo(true, 0);
  EXPECT_TRUE(client->isBanned());
  Settle();
  EXPECT_TRUE(boards->RequestsWith("/lb/pubBan/").empty());
}

// The id is looked for in the whole reply, here inside the text of somebody else's entry. A match
// also writes the stored key, which makes the ban outlast the scene.
TEST_F(BanTest, TheDeviceIdAnywhereInTheReplyBansForGood) {
  boards->Reply("/lb/pubBan/pipe-get/dev1", "someone|0|0|friend of dev1 and others");
  client->InitDreamlo(true, 0);
  client->InitDreamlo(true, 0);  // two set-ups in one scene: two checks
  Settle();
  EXPECT_EQ(boards->RequestsWith("/lb/pubBan/pipe-get/dev1").size(), 2u);
  EXPECT_TRUE(client->isBanned());
  EXPECT_TRUE(engine::ProtectedPrefs::HasKey(DreamloScores::kBannedKey));
}

// Being unable to ask is not a ban. Neither the harmless answer nor the failed request may leave
// the key behind.
TEST_F(BanTest, NoMatchOrAFailedCheckLeavesTheDeviceFree) {
  boards->Reply("/lb/pubBan/pipe-get/dev1", "dev2|0|0|");
  client->InitDreamlo(true, 0);
  Settle();
  EXPECT_FALSE(client->isBanned());
  GoOffline();
  // The check is sent by InitDreamlo, so a second call is needed to try it offline.
  client->InitDreamlo(true, 0);
  Settle();
  EXPECT_FALSE(client->isBanned());
  EXPECT_FALSE(engine::ProtectedPrefs::HasKey(DreamloScores::kBannedKey));
}

// A device whose id could not be made has an empty one: the empty text is found in every reply,
// so it must match none, or any answer at all would ban the device for good.
TEST_F(BanTest, AnEmptyDeviceIdMatchesNoReply) {
  PlayerController::Player_ID = "";
  boards->Reply("/lb/pubBan/pipe-get", "dev2|0|0|banned for cheating\n");
  client->InitDreamlo(true, 0);
  Settle();
  EXPECT_FALSE(client->isBanned());
  EXPECT_FALSE(engine::ProtectedPrefs::HasKey(DreamloScores::kBannedKey));
}

TEST_F(BanTest, ABannedDeviceSendsNothingButStillDownloads) {
  // Stored before InitDreamlo, which reads the flag.
  engine::ProtectedPrefs::SetInt(DreamloScores::kBannedKey, 1);
  client->InitDreamlo(true, 0);
  boards->Reply("/pipe", "c100_0_d1_A|10|1|0_0\n");
  engine::LogCapture log;
  // All four uploads carry a score above 0, and the co-op one uses a mode that is normally sent,
  // so only the ban can hold them back.
  client->UpdateScore(-1, 500);
  client->RequestUpdateRound(RoundStat("dev1", "Ace", 3, 0.5f, 10, 99));
  client->UpdateMultiplayer(DreamloPlayer::FromLobby(ELobbyMode::RuzeRidiva, "Ace", 10, 50, 5, 2));
  client->UpdateC2(DreamloPlayer::FromC2(0, 1, "Ace", 10, 50, 5, "ab", "1"));
  client->RequestScoreTable();
  client->RequestGlobalScores(true);
  Settle();
  EXPECT_TRUE(log.Contains("Cant update score - banned"));
  EXPECT_TRUE(log.Contains("Cant update round stats - banned"));
  // "/add" is also the beginning of "/add-pipe", so this covers both ways of uploading.
  EXPECT_TRUE(boards->RequestsWith("/add").empty());
  // The round upload answers at once that nothing was posted.
  ASSERT_EQ(rounds.got.size(), 1u);
  EXPECT_FALSE(rounds.got[0]);
  EXPECT_EQ(boards->CountOf("/lb/pubRounds/pipe"), 1u);
  EXPECT_EQ(boards->RequestsWith("/lb/pubCampaign/pipe").size(), 1u);
  // The one event belongs to the download. The refused score upload raises none, unlike the
  // refused round upload.
  ASSERT_EQ(scores.size(), 1u);
  ASSERT_TRUE(scores.got[0]);
  EXPECT_EQ(scores.got[0]->size(), 1u);
}

// The listener is added after the component is created but before the first frame, which is early
// enough for the check to see it.
TEST_F(LeaderboardTest, TheVersionCheckRunsAtStartWhenSomebodyListens) {
  boards->Reply("/lb/pubBan/pipe-get/LAST_VERSION", "LAST_VERSION|0|0|2.1|2026-01-01|0");
  std::vector<std::optional<std::string>> versions;
  auto* listened = engine::GameObject::Create("Menu")->AddComponent<DreamloScores>();
  listened->OnGetVersion.Subscribe([&](const std::optional<std::string>& version) { versions.push_back(version); });
  Settle();
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0], "2.1");
  // The scene's other component has no listener and asked nothing.
  EXPECT_EQ(boards->RequestsWith("LAST_VERSION").size(), 1u);

  // A short entry raises none; an HTTP error (the new stand-in knows no board) raises nothing.
  for (bool shortEntry : {true, false}) {
    // Destroys the previous server before the next one is built. Assigning directly would
    // construct the new one while the old one still exists.
    boards.reset();
    boards = std::make_unique<FakeBoardServer>();
    if (shortEntry) boards->Reply("LAST_VERSION", "LAST_VERSION|0|0");
    auto* menu = engine::GameObject::Create("Menu")->AddComponent<DreamloScores>();
    menu->OnGetVersion.Subscribe([&](const std::optional<std::string>& version) { versions.push_back(version); });
    Settle();
    EXPECT_EQ(boards->RequestsWith("LAST_VERSION").size(), 1u);
  }
  // One event came from the first part and one from the short entry, so the HTTP error added
  // nothing. A listener therefore cannot count on being called.
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[1], std::nullopt);
}

using UploadTest = LeaderboardTest;

// Follows each upload to its exact path: the board's write code, the key, the score, the third
// number and the text. Campaign and survival uploads use add-pipe because they want the board
// back, while co-op and ship uploads use plain add.
TEST_F(UploadTest, EntriesArePackedIntoTheBoardOfTheirKey) {
  WaveSpawner::levelIndex = 2;
  WaveSpawner::roundIndex = 4;
  // The slash and bar are removed and the rest is escaped: "a/b|c d?#&" becomes "abc d?#&" and is
  // sent as "abc%20d%3F%23%26".
  PlayerController::NickName = "a/b|c d?#&";
  client->InitDreamlo(false, 2);
  // -1 selects the campaign board whatever the scene's difficulty is. Its key has index 0 and its
  // text is level and round, "2_4".
  client->UpdateScore(-1, 500);
  // The argument chooses only the board. The key gets its index from InitDreamlo, and the text is
  // the round alone.
  client->UpdateScore(1, 600);  // the medium board, named with the scene's difficulty 2
  client->UpdateMultiplayer(DreamloPlayer::FromLobby(ELobbyMode::RuzeRidiva, "Ace Two", 700, 81, 33, 4));
  // The first argument, 0, appears as index 100 in the key, and the round, 9, travels in the third
  // number.
  client->UpdateC2(DreamloPlayer::FromC2(0, 9, "Vega", 800, 77, 21, "ab0c", "12"));
  Settle();
  const std::string nick = "abc%20d%3F%23%26";
  EXPECT_EQ(boards->RequestsWith("/lb/privCampaign/add-pipe/c100_0_dev1_" + nick + "/500/1/2_4").size(), 1u);
  EXPECT_EQ(boards->RequestsWith("/lb/privMedium/add-pipe/u100_2_dev1_" + nick + "/600/1/4").size(), 1u);
  EXPECT_EQ(boards->RequestsWith("/lb/privAurora/add/m100_7_dev1/700/4/81_33_Ace%20Two").size(), 1u);
  EXPECT_EQ(boards->RequestsWith("/lb/privC2/add/a100_100_dev1/800/9/77_21_ab0c_12_Vega").size(), 1u);
}

TEST_F(UploadTest, ZeroScoresAndGateModesSendNothing) {
  client->InitDreamlo(true, 0);
  client->UpdateScore(-1, 0);
  for (ELobbyMode gate : {ELobbyMode::WarpGates_2, ELobbyMode::WarpGates_3, ELobbyMode::StationFight}) {
    DreamloPlayer player = DreamloPlayer::FromLobby(gate, "Ace", 100, 50, 5, 0);
    // An index of 4 or more does not by itself stop an upload: RuzeRidiva has index 7 and is sent
    // in the test above.
    EXPECT_GE(player.difficultIndex, 4);
    client->UpdateMultiplayer(player);
  }
  Settle();
  EXPECT_TRUE(boards->RequestsWith("/add").empty());
  EXPECT_TRUE(scores.got.empty());
}

TEST_F(UploadTest, TheBoardsReplyComesBackFilteredAndAFailureSaysItFailed) {
  client->InitDreamlo(true, 0);
  // The second line is a survival entry. It is dropped from the reply because the scene is a
  // campaign.
  boards->Reply("/lb/privCampaign/add-pipe/", "c100_0_dev1_Ace|500|1|0_0\nu100_0_d2_B|20|1|3\n");
  client->UpdateScore(-1, 500);
  Settle();
  ASSERT_EQ(scores.size(), 1u);
  ASSERT_TRUE(scores.got[0]);
  ASSERT_EQ(scores.got[0]->size(), 1u);
  EXPECT_EQ((*scores.got[0])[0].nickName, "Ace");

  engine::LogCapture log;
  // No reply is set up for the easy board, hence the 404.
  client->UpdateScore(0, 50);  // the easy board answers 404
  Settle();
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_FALSE(scores.got[1]);  // a failure, not an empty board
  EXPECT_TRUE(log.Contains("score upload to the easy board failed: HTTP 404"));
  // The write codes here begin with "priv", so this makes sure that a failed upload does not put
  // its code, or the path containing it, into the log.
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("priv"), std::string::npos) << line;
}

using RoundBoardTest = LeaderboardTest;

// An upload takes two requests: add, and after the answer "OK" a pipe-get of the same key. The
// listener gets the record that was read back, not the one that was sent.
TEST_F(RoundBoardTest, ARoundIsStoredRoundedAndReadBackOnlyAfterOK) {
  client->InitDreamlo(true, 0);
  // Level and round are not part of RoundStat. They come from WaveSpawner and form the key
  // campaign_1_2.
  WaveSpawner::levelIndex = 1;
  WaveSpawner::roundIndex = 2;
  boards->Reply("/lb/privRounds/add/", "OK");
  boards->Reply("/lb/pubRounds/pipe-get/campaign_1_2", "campaign_1_2|900|62|dev1_14_87_Ace|2026-01-01|0");
  client->RequestUpdateRound(RoundStat("dev1", "Ace", 14, 0.874f, 61.6f, 900));
  Settle();
  // 61.6 seconds become 62 and 0.874 becomes 87 percent, so values are rounded to the nearest
  // whole number and not cut off.
  EXPECT_EQ(boards->RequestsWith("/lb/privRounds/add/campaign_1_2/900/62/dev1_14_87_Ace").size(), 1u);
  ASSERT_EQ(rounds.size(), 1u);
  ASSERT_TRUE(rounds.got[0]);
  EXPECT_EQ(rounds.got[0]->level, 1);
  EXPECT_EQ(rounds.got[0]->round, 2);
  EXPECT_FLOAT_EQ(rounds.got[0]->accuracy, 0.87f);
  EXPECT_EQ(rounds.got[0]->time, 62);
}

TEST_F(RoundBoardTest, ARefusedOrFailedUploadAnswersNull) {
  client->InitDreamlo(false, 0);
  // The request itself succeeds here; it is the body that refuses. Anything read back now would be
  // an older record.
  boards->Reply("/lb/privRounds/add/", "ERROR");
  client->RequestUpdateRound(RoundStat("dev1", "Ace", 1, 0.5f, 10, 9));
  Settle();
  EXPECT_TRUE(boards->RequestsWith("pipe-get/survive").empty());
  GoOffline();
  client->RequestUpdateRound(RoundStat("dev1", "Ace", 1, 0.5f, 10, 9));
  Settle();
  ASSERT_EQ(rounds.size(), 2u);
  // Each attempt still raises its event, with an empty result, so a listener is not left waiting.
  EXPECT_FALSE(rounds.got[0]);
  EXPECT_FALSE(rounds.got[1]);
}

TEST_F(RoundBoardTest, TheTableDownloadsOnceAndAReadBackMovesItsRoundToTheEnd) {
  client->InitDreamlo(true, 0);
  // The read-back path begins with the table's path, so the more specific reply is registered
  // first.
  boards->Reply("/lb/pubRounds/pipe-get/campaign_0_0", "campaign_0_0|990|50|dev1_20_90_Ace");
  boards->Reply("/lb/pubRounds/pipe", "campaign_0_0|500|60|d2_10_50_Bob\ncampaign_0_1|600|60|d3_10_50_Cid\n");
  boards->Reply("/lb/privRounds/add/", "OK");
  client->RequestScoreTable();
  client->RequestScoreTable();  // while the first runs: nothing more
  Settle();
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(boards->CountOf("/lb/pubRounds/pipe"), 1u);
  // Uploads for level 0, round 0, which Bob holds in the downloaded table. The record read back
  // replaces his and goes to the end, leaving Cid and then Ace.
  client->RequestUpdateRound(RoundStat("dev1", "Ace", 20, 0.9f, 50, 990));
  Settle();
  const auto& table = *client->listScores();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].nickName, "Cid");
  EXPECT_EQ(table[1].nickName, "Ace");
  EXPECT_EQ(table[1].score, 990);
  client->RequestScoreTable();  // answered from the stored table
  // Checked without a Settle in between: a stored table is answered within the call.
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables.got[1]->size(), 2u);
  // Counts the table path alone, so the pipe-get of the read-back is not included.
  EXPECT_EQ(boards->CountOf("/lb/pubRounds/pipe"), 1u);
}

using DownloadTest = LeaderboardTest;

// Without the filter the boards are fetched one after another, and the result is a complete list
// or none. The entries already received from three boards are discarded when the fourth fails.
TEST_F(DownloadTest, OneFailingBoardFailsTheWholeListForTheRestOfTheScene) {
  client->InitDreamlo(false, 0);
  boards->Reply("/lb/pubCampaign/pipe", "c100_0_d1_A|10|1|0_0\n");
  boards->Reply("/lb/pubEasy/pipe", "u100_0_d1_B|10|1|1\n");
  boards->Reply("/lb/pubMedium/pipe", "u100_1_d1_C|10|1|1\n");
  boards->Reply("/lb/pubHard/pipe", "<html>500</html>", 500);
  client->RequestGlobalScores(false);
  client->RequestGlobalScores(false);  // two requests while one runs: one event
  Settle();
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_FALSE(scores.got[0]);
  EXPECT_TRUE(boards->RequestsWith("/lb/pubAurora/").empty());  // stopped at the failure
  // The failure is remembered: the answer comes within the call, and the campaign board is not
  // requested again.
  client->RequestGlobalScores(false);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_FALSE(scores.got[1]);
  EXPECT_EQ(boards->RequestsWith("/lb/pubCampaign/pipe").size(), 1u);
}

TEST_F(DownloadTest, ModesCollectIntoOneListToldApartByMode) {
  boards->Reply("/lb/pubEasy/pipe", "u100_0_d1_B|10|1|1\n");
  boards->Reply("/lb/pubMedium/pipe", "u100_1_d1_C|20|1|1\nu100_1_d2_D|10|1|1\n");
  // The first call starts the download and later calls only report its state, which makes polling
  // from a window harmless. The single request counted at the end confirms it.
  EXPECT_EQ(client->GetModeStatus(EGameModes::SurviveEasy), ERequestStatus::InProcess);
  EXPECT_EQ(client->GetModeStatus(EGameModes::SurviveEasy), ERequestStatus::InProcess);
  client->GetModeStatus(EGameModes::SurviveMedium);
  Settle();
  EXPECT_EQ(client->GetModeStatus(EGameModes::SurviveEasy), ERequestStatus::Processed);
  EXPECT_EQ(client->GetModeStatus(EGameModes::SurviveMedium), ERequestStatus::Processed);
  // One event per mode, however often its status was asked for.
  ASSERT_EQ(modeEvents.size(), 2u);
  const auto& all = *client->totalPlayers();
  ASSERT_EQ(all.size(), 3u);
  int easy = 0, medium = 0;
  // Difficulty and prefix are not consulted here. The mode stamped on each player tells which
  // download it came from.
  for (const DreamloPlayer& player : all) (player.mode == EGameModes::SurviveEasy ? easy : medium) += 1;
  EXPECT_EQ(easy, 1);
  EXPECT_EQ(medium, 2);
  EXPECT_EQ(boards->RequestsWith("/lb/pubEasy/pipe").size(), 1u);
}

TEST_F(DownloadTest, PackagedBoardsAnswerAtOnceAndModesWithoutABoardFail) {
  GoOffline();  // packaged boards need no service
  // Maps a mode to the name of a packaged file. SurviveHard gets a name that does not exist, so
  // the lookup itself has to fail.
  client->cachedScores = {{EGameModes::Demo2, "Demo2"}, {EGameModes::SurviveHard, "NoSuchFile"}};
  EXPECT_EQ(client->GetModeStatus(EGameModes::Demo2), ERequestStatus::Processed);
  ASSERT_EQ(modeEvents.size(), 1u);  // raised before the call returned
  EXPECT_EQ(modeEvents[0], EGameModes::Demo2);
  ASSERT_TRUE(modeLists.got[0]);
  EXPECT_EQ(modeLists.got[0]->size(), 4u);
  EXPECT_EQ((*modeLists.got[0])[0].mode, EGameModes::Demo2);
  // No board, a missing packaged file, or no service: failed, never loading for ever.
  EXPECT_EQ(client->GetModeStatus(EGameModes::StationFight), ERequestStatus::Failed);
  EXPECT_EQ(client->GetModeStatus(EGameModes::SurviveHard), ERequestStatus::Failed);
  // Campaign has no packaged file and the service is offline, so it fails within the call.
  EXPECT_EQ(client->GetModeStatus(EGameModes::Campaign), ERequestStatus::Failed);
  EXPECT_EQ(client->GetModeStatus(EGameModes::StationFight), ERequestStatus::Failed);
  // Demo2, StationFight, SurviveHard and Campaign raised one each. Asking for StationFight a
  // second time repeated the status but not the event.
  EXPECT_EQ(modeEvents.size(), 4u);  // one event per mode
}

TEST_F(DownloadTest, BadRepliesFailWithAReasonAndNeverStall) {
  boards->Reply("/lb/pubCampaign/pipe", "<html><body><h1>500 Internal Server Error</h1></body></html>", 500);
  // Ten megabytes, more than the client accepts for one reply, so this fails by size and not by
  // content.
  boards->Reply("/lb/pubEasy/pipe", std::string(10 * 1024 * 1024, 'x'));
  boards->NeverEnd("/lb/pubMedium/pipe");
  // A page with status 200 is not a failure. Its HTML line is skipped and the one proper entry is
  // kept.
  boards->Reply("/lb/pubHard/pipe", "<html><body>Welcome</body></html>\nu100_2_d1_OnlyOne|5|1|1\n");
  engine::LogCapture log;
  // The replies that fail for what they hold have all the time they need, so each fails for its
  // own reason however busy the machine is; only the reply that never ends meets the time-out.
  DreamloSettings settings = DreamloSettings::Current();
  settings.timeoutSeconds = 60;
  DreamloSettings::Set(settings);
  for (EGameModes mode : {EGameModes::Campaign, EGameModes::SurviveEasy, EGameModes::SurviveHard}) client->GetModeStatus(mode);
  // Waits longer than the 60-second request limit, so the three downloads are over before the
  // limit is lowered.
  Settle(90);
  settings.timeoutSeconds = 1;
  // Changing the local copy has no effect until Set, which must come before the request that is
  // meant to time out.
  DreamloSettings::Set(settings);
  client->GetModeStatus(EGameModes::SurviveMedium);
  Settle();
  EXPECT_EQ(client->GetModeStatus(EGameModes::Campaign), ERequestStatus::Failed);
  EXPECT_EQ(client->GetModeStatus(EGameModes::SurviveEasy), ERequestStatus::Failed);
  EXPECT_EQ(client->GetModeStatus(EGameModes::SurviveMedium), ERequestStatus::Failed);
  EXPECT_EQ(client->GetModeStatus(EGameModes::SurviveHard), ERequestStatus::Processed);
  EXPECT_TRUE(log.Contains("board download of mode 1 failed: HTTP 500"));
  EXPECT_TRUE(log.Contains("board download of mode 2 failed: reply larger than"));
  // Only the beginning of the message is compared, leaving the wording of the time-out open.
  EXPECT_TRUE(log.Contains("board download of mode 3 failed:"));
  EXPECT_TRUE(log.Contains("1 of 2 reply lines were not board entries"));
  // The failed boards contributed nothing to the shared list.
  ASSERT_EQ(client->totalPlayers()->size(), 1u);
  EXPECT_EQ(client->totalPlayers()->front().nickName, "OnlyOne");
}

TEST_F(DownloadTest, RequestsStopWithTheirSceneObject) {
  boards->NeverEnd("/lb/pubCampaign/pipe");
  client->GetModeStatus(EGameModes::Campaign);
  // One frame lets the request get going, so that there is something to cancel.
  engine::World::Frame(0.02);
  EXPECT_EQ(engine::HttpClient::InFlight(), 1u);
  // Destroying the object cancels its request at once, without another frame, and raises no event.
  // The client pointer must not be used after this.
  engine::DestroyImmediate(client->gameObject());
  EXPECT_EQ(engine::HttpClient::InFlight(), 0u);
  EXPECT_TRUE(modeEvents.empty());
}

}  // namespace
}  // namespace spacetd::test
