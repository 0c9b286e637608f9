// The match's end message byte for byte, what a peer does with forged or mismatched score and end
// messages, the sorted results and their rows, and the small match widgets.
#include <gtest/gtest.h>

#include "frontend/FrontendFixture.h"
#include "multiplayer/GameOverWindow.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetController.h"
#include "multiplayer/NetScores.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"

namespace spacetd {
namespace {

using MatchResults = test::FrontendTest;

// Sets the score directly, so a test can describe a finished player in one line. The actor number,
// not the nickname, is what the messages identify a player by.
MatchStats Player(int actor, const std::string& nick, int score) {
  MatchStats record = MatchStats::ForPlayer(actor, nick);
  record.stats.Scores = score;
  return record;
}

TEST_F(MatchResults, TheEndMessageIsByteExactAndReadsBack) {
  MatchStats alpha = Player(1, "Al", 70);
  alpha.victory = true;
  alpha.stats.shots = 10;
  alpha.stats.ammoHits = 4;
  alpha.stats.laserHits = 1.5f;
  alpha.stats.kills = 3;
  alpha.damage = 250.0f;
  alpha.gatesDestroyed = 2;
  MatchStats bot = MatchStats::ForBot(2, "Mirel");
  bot.stats.Scores = 40;
  // The two lists are written differently. A player's entry is the actor number and the common
  // record, with neither the nickname nor the score of 70. A bot's entry carries its nickname and
  // score as well, ahead of the same record.
  std::vector<uint8_t> bytes = NetScores::WriteEnd({alpha}, {bot});
  // Integers and floats take four bytes, lowest byte first, while the victory flag and the gate
  // count take one. The common record is therefore 1 + 4 + 4 + 4 + 4 + 4 + 1 = 22 bytes, the
  // length of the run of zeros that closes the bot's entry.
  const std::vector<uint8_t> expected = {
      1, 0, 0, 0,                          // one player
      1, 0, 0, 0,                          // actor 1
      1,                                   // victory
      10, 0, 0, 0, 4, 0, 0, 0,             // shots, hits
      0x00, 0x00, 0xC0, 0x3F,              // laser hits 1.5
      3, 0, 0, 0,                          // kills
      0x00, 0x00, 0x7A, 0x43,              // damage 250
      2,                                   // gates
      1, 0, 0, 0,                          // one bot
      2, 0, 0, 0,                          // bot index 2
      5, 'M', 'i', 'r', 'e', 'l',          // nickname, length first
      40, 0, 0, 0,                         // score
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // common record, all zero
  };
  EXPECT_EQ(bytes, expected);
  auto read = NetScores::ReadEnd(bytes);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->players.size(), 1u);
  // Each player is read back as a pair of actor number and record, because the message holds no
  // name to go with it.
  EXPECT_EQ(read->players[0].first, 1);
  EXPECT_TRUE(read->players[0].second.victory);
  EXPECT_FLOAT_EQ(read->players[0].second.damage, 250.0f);
  EXPECT_EQ(read->players[0].second.gatesDestroyed, 2);
  ASSERT_EQ(read->bots.size(), 1u);
  EXPECT_EQ(read->bots[0].nickName, "Mirel");
  EXPECT_EQ(read->bots[0].botIndex, 2);
  EXPECT_EQ(read->bots[0].Score(), 40);
  EXPECT_TRUE(read->bots[0].isBot);

  // A long nickname's length takes two bytes, lowest seven bits first; a peer's nickname that
  // long is refused on reading.
  MatchStats named = MatchStats::ForBot(0, std::string(200, 'x'));
  std::vector<uint8_t> one = NetScores::WriteEnd({}, {named});
  // With no players, the nickname length starts after two counts and the bot index, at offset 12.
  // 200 is 72 plus 128: the low seven bits, 0x48, get the continuation bit and become 0xC8, and
  // the remaining 1 follows.
  EXPECT_EQ(one[12], 0xC8);
  EXPECT_EQ(one[13], 0x01);
  EXPECT_FALSE(NetScores::ReadEnd(one));
}

TEST_F(MatchResults, ForgedEndMessagesAreDropped) {
  // One player and one bot fix the offsets used below: the player count is at 0, the bot count at
  // 4 + 4 + 22 = 30, and the bot's nickname length at 30 + 4 + 4 = 38.
  std::vector<uint8_t> good = NetScores::WriteEnd({Player(1, "Al", 5)}, {MatchStats::ForBot(1, "Tobrak")});
  // Overwrites bytes in a copy and leaves the length alone, so each forgery differs from the good
  // message in one field. The replacement must fit inside the message.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> forged = good;
    std::copy(bytes.begin(), bytes.end(), forged.begin() + static_cast<std::ptrdiff_t>(at));
    return forged;
  };
  // One byte too few and one too many: the reader has to use up the message exactly.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  const std::vector<std::vector<uint8_t>> forged = {
      {},
      with(0, {0xFF, 0xFF, 0xFF, 0x7F}),  // a player count far past the bytes
      with(0, {0xFF, 0xFF, 0xFF, 0xFF}),  // a negative count
      with(30, {0x10, 0, 0, 0}),          // sixteen bots in a message with one
      with(38, {0xC8}),                   // a nickname longer than the message
      truncated,
      trailing,
  };
  for (size_t i = 0; i < forged.size(); ++i) EXPECT_FALSE(NetScores::ReadEnd(forged[i])) << "case " << i;
  // The control case. If the unchanged message were refused too, the refusals above would prove
  // nothing.
  EXPECT_TRUE(NetScores::ReadEnd(good));
}

TEST_F(MatchResults, ScoresGoByActorSoMismatchedListsNeverMixOrOverrun) {
  std::vector<MatchStats> master = {Player(1, "Al", 10), Player(2, "Bo", 20), Player(4, "Di", 40)};
  // This peer never saw actor 2 (it left before this one came) but knows actor 5 the master lacks.
  std::vector<MatchStats> peer = {Player(1, "Al", 0), Player(4, "Di", 0), Player(5, "Ed", 55)};
  int last = 0;
  ASSERT_TRUE(NetScores::ApplyScores(NetScores::WriteScores(master), peer, last));
  EXPECT_EQ(peer[0].Score(), 10);
  // Actor 4 is third in the master's list but second here and still gets its own 40. Going by
  // position would have given it actor 2's 20.
  EXPECT_EQ(peer[1].Score(), 40);
  // The master sent no line for actor 5, so its score stays as it was instead of being cleared.
  EXPECT_EQ(peer[2].Score(), 55);
  std::vector<uint8_t> message = NetScores::WriteScores(master);
  message[0] = 9;  // claims nine lines
  EXPECT_FALSE(NetScores::ApplyScores(message, peer, last));
  // Cut short as well, with the first byte still claiming nine lines.
  message.resize(3);
  EXPECT_FALSE(NetScores::ApplyScores(message, peer, last));
}

TEST_F(MatchResults, ResultsAreSortedAndRowsShowPlayersAndBots) {
  std::vector<MatchStats> players = {Player(1, "Al", 30), Player(2, "<b>Bo</b>", 90)};
  players[1].stats.shots = 4;
  // Three hits from four shots give the 75% the row has to show.
  players[1].stats.ammoHits = 3;
  std::vector<MatchStats> bots = {MatchStats::ForBot(2, "Mirel"), MatchStats::ForBot(3, "Tobrak")};
  bots[0].stats.Scores = 30;
  bots[1].stats.Scores = 120;
  auto sorted = GameOverWindow::SortedResults(players, bots);
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0]->nickName, "Tobrak");
  EXPECT_EQ(sorted[1]->nickName, "<b>Bo</b>");
  // Equal scores come one after the other.
  EXPECT_EQ(sorted[2]->Score(), 30);
  // Al and Mirel both have 30. Only the scores are compared, so the test does not fix which of the
  // two comes first.
  EXPECT_EQ(sorted[3]->Score(), 30);

  engine::GameObject* object = engine::GameObject::Create("Row");
  auto* row = object->AddComponent<GameOverPlayer>();
  engine::GameObject* flash = engine::GameObject::Create("Flash", object);
  row->objFlash = flash;
  for (const char* name : {"Number", "Player", "Accuracy", "Kills", "Scores"}) {
    engine::Text* text = engine::UIFactory::CreateText(object, name, "");
    if (std::string(name) == "Number") row->textNumber = text;
    if (std::string(name) == "Player") row->textPlayer = text;
    if (std::string(name) == "Accuracy") row->textAccuracy = text;
    if (std::string(name) == "Kills") row->textKills = text;
    if (std::string(name) == "Scores") row->textScores = text;
  }
  // The arguments are the place, the record and the local actor number. This record belongs to
  // actor 2, the local player, so the row flashes.
  row->Init(2, players[1], 2);
  EXPECT_TRUE(flash->activeSelf());
  EXPECT_EQ(row->textNumber->text, "2.");
  EXPECT_EQ(row->textAccuracy->text, "<sprite=6>75%");
  EXPECT_EQ(row->textScores->text, "<sprite=8>90");
  // Parsing the label as rich text and joining the visible parts must give the nickname back
  // complete. Had its tags been taken as markup, they would be missing here.
  EXPECT_EQ(engine::RichText::Join(engine::RichText::Parse(row->textPlayer->text, {})), "<b>Bo</b>")
      << "a nickname's markup shows as written";
  // A bot whose index is the local actor number is still not the local player.
  row->Init(1, bots[0], 2);
  EXPECT_FALSE(flash->activeSelf());
  // Zero shots must give 0% and not a division by zero.
  EXPECT_EQ(row->textAccuracy->text, "<sprite=6>0%") << "no shots, no accuracy";
  EXPECT_EQ(row->textKills->text, "<sprite=7>0");
}

TEST_F(MatchResults, OnlyAWonCoopVoyageUploadsTheLocalPlayersLine) {
  std::vector<DreamloPlayer> uploads;
  auto saved = GameOverWindow::upload;
  // The hook is replaced by one that only records, so the test sees exactly what would be sent and
  // nothing leaves the process.
  GameOverWindow::upload = [&](const DreamloPlayer& entry) { uploads.push_back(entry); };
  auto* hub = engine::GameObject::Create("Hub")->AddComponent<LobbyManager>();
  MatchStats own = Player(0, "Solo", 300);
  own.stats.shots = 8;
  own.stats.ammoHits = 6;
  own.stats.kills = 4;
  // The local player, actor 0 here, stands second and has the lower score. Taking the first or the
  // best entry would upload the wrong line.
  hub->listPlayers = {Player(7, "Other", 900), own};
  hub->listBots = {MatchStats::ForBot(0, "Mirel")};  // a bot whose index is the local actor number
  auto* window = engine::GameObject::Create("Results")->AddComponent<GameOverWindow>();
  struct Case {
    ELobbyMode mode;
    bool won;
    size_t uploads;
  };
  // The winning coop case comes last. The list is cleared before each case, so the entry examined
  // after the loop is the one from that win.
  const Case cases[] = {{ELobbyMode::RuzeRidiva, false, 0}, {ELobbyMode::WarpGates_2, true, 0}, {ELobbyMode::RuzeRidiva, true, 1}};
  for (const Case& c : cases) {
    uploads.clear();
    LobbyManager::LobbyMode = c.mode;
    if (c.won) window->Victory();
    else window->Defeat();
    ASSERT_EQ(uploads.size(), c.uploads) << "mode " << static_cast<int>(c.mode) << (c.won ? " won" : " lost");
  }
  EXPECT_EQ(uploads[0].nickName, "Solo");
  EXPECT_EQ(uploads[0].score, 300);
  // Accuracy is sent as a whole percentage: six hits from eight shots is 75.
  EXPECT_EQ(uploads[0].accuracy, 75);
  EXPECT_EQ(uploads[0].killed, 4);
  GameOverWindow::upload = saved;
}

TEST_F(MatchResults, ColoursMustBeSixHexDigits) {
  for (const char* good : {"00FF00", "a0b1c2"}) EXPECT_TRUE(IsHexColor(good)) << good;
  // Besides wrong lengths and letters, the list has strings that begin with six good digits and
  // then go on. A check of the first six characters alone would let those through.
  for (const char* bad : {"", "00FF0", "00FF00>", "GG0000", "00FF00<b>"}) EXPECT_FALSE(IsHexColor(bad)) << bad;
  MatchStats record = MatchStats::ForPlayer(1, "Al");
  record.color = "FF0000><b";
  // The stored colour would close the tag early and open another. It fails the check, so white is
  // used and none of it reaches the label.
  EXPECT_EQ(record.ProNickname(), "<color=#FFFFFF>Al</color>");
}

TEST_F(MatchResults, MatchWidgets) {
  // Minutes and seconds are padded to two digits each: 65 seconds is one minute and five.
  EXPECT_EQ(TimerUI::Format(65), "01:05");
  EXPECT_EQ(TimerUI::Format(0), "00:00");
  // The frame rate is rounded to a whole number, 59.6 to 60, and padded on the left.
  EXPECT_EQ(LagDisplay::Format(42, 59.6f), "ping 42ms,   60 fps");
  NetModeSettings settings;
  settings.shop = false;
  settings.turretUpgrades = false;
  EXPECT_FALSE(SetGameButton::Allowed(EGameButton::Shop, &settings));
  EXPECT_TRUE(SetGameButton::Allowed(EGameButton::Upgrades, &settings)) << "station upgrades are still offered";
  EXPECT_FALSE(SetGameButton::Allowed(EGameButton::Production, &settings));
  EXPECT_FALSE(SetGameButton::Allowed(EGameButton::Inventory, nullptr)) << "outside a match every button hides";

  // A partial hide followed by a show restores the full-window panels' scale too.
  engine::GameObject* object = engine::GameObject::Create("Controller");
  auto* controller = object->AddComponent<NetController>();
  engine::GameObject* hud = engine::GameObject::Create("Hud");
  engine::GameObject* panel = engine::GameObject::Create("Panel");
  panel->AddComponent<engine::RectTransform>();
  controller->listAlwaysHide = {hud};
  controller->listScale = {engine::RectTransform::Of(panel)};
  // Puts the panel in its folded state by hand, with no width. The partial hide below does not
  // concern this list, so ShowUI has to set the scale back itself.
  panel->transform().SetLocalScale({0, 1, 1});
  controller->HideUI(false);
  EXPECT_FALSE(hud->activeSelf());
  controller->ShowUI();
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_EQ(panel->transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace spacetd
