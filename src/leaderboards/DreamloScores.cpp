// The leaderboard client: the request cycle, the ban and version checks, and the score uploads.
#include "leaderboards/DreamloScores.h"

#include <algorithm>
#include <cmath>

#include "rounds/PlayerController.h"
#include "rounds/DynamicSpawner.h"
#include "leaderboards/DreamloFormat.h"
#include "leaderboards/DreamloSettings.h"
#include "platform/engine/Log.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/ProtectedPrefs.h"
#include "platform/storage/Resources.h"
#include "rounds/RoundStat.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// Talks to the leaderboard service: uploads scores and round results, downloads boards, and turns
// their lines into entries for subscribers. Each request is a coroutine that waits in Fetch and
// reads the outcome from this shared Reply, where `ok` tells a failed request from an empty board.
// Status fields and mode lists keep a board from being requested twice. InitDreamlo sets the
// campaign flag and difficulty used for filtering and keys, so it belongs before the requests that
// depend on them. Results reach subscribers as pointers, with null for a failure.
struct DreamloScores::Reply {
  bool ok = false;
  std::string text;
};

// [SECTION] Request cycle

std::string DreamloScores::Url(const std::string& code, const std::string& operation) const {
  // An empty address is the signal for "no request": Fetch returns at once with `ok` still false.
  // Callers can thus pass any code without first testing whether online boards are on.
  const DreamloSettings& settings = DreamloSettings::Current();
  if (!settings.online() || code.empty()) return "";
  return settings.dreamloURL + code + operation;
}

// The strings are taken by value because the coroutine outlives the call that made them. The
// result goes into the caller's Reply; `ok` stays false for a missing address, a network error and
// an HTTP error alike, and its text is then left empty.
engine::Routine DreamloScores::Fetch(std::string url, std::string what, std::shared_ptr<Reply> reply) {
  // No address: online boards are off, or this board has no code. That was said once at start-up.
  if (url.empty()) co_return;
  struct Pending {
    bool done = false;
    engine::HttpResponse response;
  };
  // The coroutine and the HTTP callback share ownership, so the callback's writes have somewhere
  // valid to go even if the coroutine's own frame is already gone.
  auto pending = std::make_shared<Pending>();
  // The request is released however the routine ends, also when its object goes away first.
  struct Release {
    engine::RequestId id;
    ~Release() { engine::HttpClient::Cancel(id); }
  } release{engine::HttpClient::Get(
      url,
      [pending](const engine::HttpResponse& response) {
        pending->response = response;
        pending->done = true;
      },
      DreamloSettings::Current().timeoutSeconds)};
  // A named awaiter: GCC 12 destroys a temporary's captures twice when it sits in the co_await.
  engine::Wait::Awaiter reply_arrived = engine::Wait::Until([pending] { return pending->done; });
  co_await reply_arrived;
  const engine::HttpResponse& response = pending->response;
  if (response.isNetworkError || response.isHttpError) {
    engine::Log::Warning("Leaderboard: " + what + " failed: " + response.error);
    co_return;
  }
  reply->ok = true;
  reply->text = response.text;
}

// [SECTION] Frame

void DreamloScores::InitDreamlo(bool isCampaign, int difficultIndex) {
  // Both values are stored before the other overload runs, as they decide which lines are kept and
  // which keys are built from then on.
  isCampaign_ = isCampaign;
  difficultIndex_ = difficultIndex;
  InitDreamlo();
}

// Puts the rounds table back to its initial state, so the next RequestScoreTable downloads it
// afresh. The global scores and the per-mode lists are not reset here.
void DreamloScores::InitDreamlo() {
  tableStatus_ = ERequestStatus::Initial;
  listScores_.reset();
  // The key's presence is what counts: a device once banned stays banned.
  if (engine::ProtectedPrefs::HasKey(kBannedKey)) {
    isBanned_ = true;
    return;
  }
  StartRoutine(BanCheck(PlayerController::Player_ID));
}

void DreamloScores::Start() {
  // The version is fetched only when somebody already listens, so a subscriber has to be added
  // before Start.
  if (OnGetVersion.HasSubscribers()) StartRoutine(VersionCheck());
}

// Looks for the device id anywhere in the reply text. The empty id is excluded by hand because
// find would report an empty string at position 0 and so match any reply. A failed request leaves
// the ban state unchanged; a match is also stored, and InitDreamlo finds it on later runs.
engine::Routine DreamloScores::BanCheck(std::string deviceId) {
  auto reply = std::make_shared<Reply>();
  const std::string& code = DreamloSettings::Current().publicBan;
  co_await Fetch(Url(code, "/pipe-get/" + DreamloFormat::UriEscape(deviceId)), "ban check", reply);
  if (!reply->ok || deviceId.empty() || reply->text.find(deviceId) == std::string::npos) co_return;
  isBanned_ = true;
  engine::ProtectedPrefs::SetInt(kBannedKey, 1);
}

// The version is kept as an entry on the same board as the bans. Subscribers hear nothing when the
// request fails, but get an empty optional when a reply arrives without a version field.
engine::Routine DreamloScores::VersionCheck() {
  auto reply = std::make_shared<Reply>();
  co_await Fetch(Url(DreamloSettings::Current().publicBan, std::string("/pipe-get/") + prefixVersion),
                 "last-version check", reply);
  if (!reply->ok) co_return;
  OnGetVersion.Invoke(ParseVersion(reply->text));
}

// The version is the fourth field, the entry's text: "v|0|0|1.2|x" gives "1.2", while a line of
// three fields or fewer gives nothing.
std::optional<std::string> DreamloScores::ParseVersion(const std::string& reply) {
  std::vector<std::string> fields = DreamloFormat::SplitFields(reply);
  if (fields.size() <= 3) return std::nullopt;
  return fields[3];
}

// [SECTION] Score uploads

std::string DreamloScores::EntryPath(const DreamloPlayer& player) const {
  // Builds the part of the address after the add command as name/score/seconds/text, in the layout
  // that the parsers below read back. The kind is chosen in order: a prefix marks a
  // second-campaign entry, keys 3 to 99 are multiplayer, negative keys the campaign, and the rest
  // survival. A change to a layout here needs the same change in its parser.
  const std::string device = DreamloFormat::UriEscape(player.device_id);
  const std::string nick = DreamloFormat::EscapeNickname(player.nickName);
  const std::string score = std::to_string(player.score);
  const int key = player.difficultIndex;
  if (!player.prefix.empty()) {
    // With round 3, accuracy 80, 40 killed, modules AB, turrets C and nickname Ann, the part after
    // the score is "/3/80_40_AB_C_Ann". The round travels in the seconds field, and the nickname
    // comes last because it may contain underscores.
    return std::string(prefixC2Score) + "_" + std::to_string(key) + "_" + device + "/" + score + "/" +
           std::to_string(player.round) + "/" + std::to_string(player.accuracy) + "_" + std::to_string(player.killed) +
           "_" + DreamloFormat::UriEscape(player.modules) + "_" + DreamloFormat::UriEscape(player.turrets) + "_" + nick;
  }
  if (key >= 3 && key < 100) {
    // The seconds field carries the rescued crew for key 7 only; other lobby keys send a plain 1,
    // and ParseMultiplayerScore makes the same distinction.
    const int seconds = key == 7 ? player.savedCrew : 1;
    return std::string(prefixMultiplayerScore) + "_" + std::to_string(key) + "_" + device + "/" + score + "/" +
           std::to_string(seconds) + "/" + std::to_string(player.accuracy) + "_" + std::to_string(player.killed) + "_" +
           nick;
  }
  if (key < 0) {
    // The campaign key is written as 0, so the prefix alone tells such an entry from survival
    // difficulty 0. Level and round come from WaveSpawner as it stands when the path is built, not
    // from the player object.
    return std::string(prefixCampaignScore) + "_0_" + device + "_" + nick + "/" + score + "/1/" +
           std::to_string(WaveSpawner::levelIndex) + "_" + std::to_string(WaveSpawner::roundIndex);
  }
  return std::string(prefixSurviveScore) + "_" + std::to_string(difficultIndex_) + "_" + device + "_" + nick + "/" +
         score + "/1/" + std::to_string(WaveSpawner::roundIndex);
}

// A score of 0 is dropped without a word, and a banned device only gets a log line. Neither case
// raises OnScoresUpdated, so a caller must not wait for the event after every call.
void DreamloScores::UpdateScore(int difficultIndex, int score) {
  if (score == 0) return;
  if (isBanned_) {
    engine::Log::Info("Cant update score - banned");
    return;
  }
  StartRoutine(UploadScore(DreamloPlayer::FromScore(difficultIndex, score)));
}

// The routine gets its own copy of the entry, so the caller's object may change or go away while
// the upload is waiting.
void DreamloScores::UpdateMultiplayer(const DreamloPlayer& player) {
  if (player.score == 0) return;
  if (isBanned_) {
    engine::Log::Info("Cant update score - banned");
    return;
  }
  StartRoutine(UploadMultiplayer(player));
}

// Applies the same two tests as the other uploads before it starts, and raises no event in any
// case.
void DreamloScores::UpdateC2(const DreamloPlayer& player) {
  if (player.score == 0) return;
  if (isBanned_) {
    engine::Log::Info("Cant update score - banned");
    return;
  }
  StartRoutine(UploadC2(player));
}

engine::Routine DreamloScores::UploadScore(DreamloPlayer player) {
  const DreamloSettings& settings = DreamloSettings::Current();
  const std::string* code = &settings.privateCampaignCode;
  const char* board = "campaign";
  // The campaign board is the default for any key other than 0, 1 and 2. The comma sets the code
  // and the board's name together, so the log names the board that was really used.
  if (player.difficultIndex == 0) code = &settings.privateEasyCode, board = "easy";
  if (player.difficultIndex == 1) code = &settings.privateMediumCode, board = "medium";
  if (player.difficultIndex == 2) code = &settings.privateHardCode, board = "hard";
  auto reply = std::make_shared<Reply>();
  co_await Fetch(Url(*code, "/add-pipe/" + EntryPath(player)), std::string("score upload to the ") + board + " board",
                 reply);
  // A failed upload is told as a failure, never as an empty board.
  if (!reply->ok) {
    OnScoresUpdated.Invoke(nullptr);
    co_return;
  }
  std::vector<DreamloPlayer> list;
  // The reply to this kind of upload is read as the updated board, which saves a second download.
  // The filter keeps only entries of the current mode and difficulty.
  ParseGlobalScores(true, reply->text, list);
  // The new list replaces the old one whole. Subscribers get a pointer into this member, so they
  // must not keep it beyond the next replacement.
  totalPlayers_ = std::move(list);
  OnScoresUpdated.Invoke(&*totalPlayers_);
}

// Only key 7 has a board to go to; entries of other lobby modes end here without a request or a
// log line. Nobody is told the outcome, apart from the warning Fetch logs on failure.
engine::Routine DreamloScores::UploadMultiplayer(DreamloPlayer player) {
  const std::string& code = DreamloSettings::Current().privateAuroraCode;
  if (player.difficultIndex != 7 || code.empty()) co_return;
  auto reply = std::make_shared<Reply>();
  co_await Fetch(Url(code, "/add/" + EntryPath(player)), "co-op score upload", reply);
}

// The code is tested here although Url does so too, so without a board no path is built. As with
// the co-op upload, a failure shows up only in the log.
engine::Routine DreamloScores::UploadC2(DreamloPlayer player) {
  const std::string& code = DreamloSettings::Current().privateC2Code;
  if (code.empty()) co_return;
  auto reply = std::make_shared<Reply>();
  co_await Fetch(Url(code, "/add/" + EntryPath(player)), "second-campaign score upload", reply);
}

// [SECTION] Rounds board

std::string DreamloScores::RoundKey(int survivalDifficulty) const {
  // The key has the form prefix_level_round for the campaign and prefix_difficulty_round for
  // survival, so level 2 and round 7 end in "_2_7". ParseScore splits it at the underscores again
  // and insists on three parts.
  if (isCampaign_)
    return std::string(prefixCampaign) + "_" + std::to_string(WaveSpawner::levelIndex) + "_" +
           std::to_string(WaveSpawner::roundIndex);
  return std::string(prefixSurvive) + "_" + std::to_string(survivalDifficulty) + "_" +
         std::to_string(WaveSpawner::roundIndex);
}

void DreamloScores::RequestUpdateRound(const RoundStat& currentRound) {
  // Stays 0 when no profile is selected. The value matters only for survival, since RoundKey
  // ignores it in the campaign.
  int difficulty = 0;
  if (const DifficultProfile* profile = DynamicSpawner::selectedProfile.get())
    difficulty = DynamicSpawner::ProfileIndex(profile->name);
  if (isBanned_) {
    engine::Log::Info("Cant update round stats - banned");
    // The waiting window hears that nothing was posted, rather than waiting for good.
    OnRoundUpdated.Invoke(nullptr);
    return;
  }
  // The upload works on a copy made now, so the next round can go on changing the caller's
  // statistics.
  StartRoutine(UploadRound(difficulty, std::make_shared<RoundStat>(currentRound)));
}

// Posts the round with the private code, then reads the same key back with the public one, so that
// the window shows what the board really holds. OnRoundUpdated is raised once at the end whatever
// happened in between, with null when either step failed or the line couldn't be parsed.
engine::Routine DreamloScores::UploadRound(int survivalDifficulty, std::shared_ptr<RoundStat> round) {
  const DreamloSettings& settings = DreamloSettings::Current();
  // Built once before the first wait and used for both requests. The level and round are static
  // and may move on meanwhile, which would make a key built later point at another round.
  const std::string key = RoundKey(survivalDifficulty);
  // Accuracy is a fraction here and is sent as whole percent: 0.756 becomes 76, and ParseScore
  // divides by 100 to get 0.76. A missing device id or nickname is sent as an empty part, so the
  // number of parts holds.
  const std::string text = DreamloFormat::UriEscape(round->device_id.value_or("")) + "_" +
                           std::to_string(round->killed) + "_" + std::to_string(std::lround(round->accuracy * 100.0f)) +
                           "_" + DreamloFormat::EscapeNickname(round->nickName.value_or(""));
  const std::string path = "/add/" + key + "/" + std::to_string(round->score) + "/" +
                           std::to_string(std::lround(round->time)) + "/" + text;
  auto added = std::make_shared<Reply>();
  co_await Fetch(Url(settings.privateRoundsCode, path), "round upload", added);
  std::optional<DreamloScore> stored;
  if (added->ok && added->text != "OK")
    engine::Log::Warning("Leaderboard: the round upload was not taken (the board did not answer OK)");
  if (added->ok && added->text == "OK") {
    auto readBack = std::make_shared<Reply>();
    co_await Fetch(Url(settings.publicRoundsCode, "/pipe-get/" + key), "round read-back", readBack);
    if (readBack->ok) stored = ParseScore(readBack->text);
    // A table that isn't loaded yet is left alone; adding one row to it would not make it
    // complete.
    if (stored && tableStatus_ == ERequestStatus::Processed) UpdateTable(*stored);
  }
  // The pointer leads to a local of this coroutine, so subscribers have to copy the entry if they
  // need it after the call.
  OnRoundUpdated.Invoke(stored ? &*stored : nullptr);
}

void DreamloScores::RequestScoreTable() {
  // The first call starts the download and later ones repeat the stored result. A call made while
  // the download is running does nothing, because the event at its end serves that caller as well.
  // A failed download also ends as Processed, so null is repeated until InitDreamlo resets the
  // status.
  switch (tableStatus_) {
    case ERequestStatus::Initial:
      tableStatus_ = ERequestStatus::InProcess;
      StartRoutine(DownloadTable());
      break;
    case ERequestStatus::Processed:
      OnTableUpdated.Invoke(listScores_ ? &*listScores_ : nullptr);
      break;
    default: break;
  }
}

engine::Routine DreamloScores::DownloadTable() {
  // The list is created empty up front and removed again on failure. Subscribers can thus tell a
  // board without matching rows, an empty list, from a failed download, which is null.
  listScores_.emplace();
  auto reply = std::make_shared<Reply>();
  co_await Fetch(Url(DreamloSettings::Current().publicRoundsCode, "/pipe"), "rounds table download", reply);
  if (!reply->ok) listScores_.reset();
  else ParseTable(reply->text);
  // The status changes before the event, so a subscriber that asks again from its handler meets
  // the finished state.
  tableStatus_ = ERequestStatus::Processed;
  OnTableUpdated.Invoke(listScores_ ? &*listScores_ : nullptr);
}

void DreamloScores::ParseTable(const std::optional<std::string>& reply) {
  if (!listScores_) listScores_.emplace();
  // The rounds board holds campaign and survival rows together. In the campaign the rows of all
  // levels are kept, in survival those of the current difficulty.
  const std::string prefix =
      isCampaign_ ? std::string(prefixCampaign) : std::string(prefixSurvive) + "_" + std::to_string(difficultIndex_);
  for (const std::string& line : DreamloFormat::SplitLines(reply)) {
    if (!DreamloFormat::StartsWith(line, prefix)) continue;
    if (auto score = ParseScore(line)) listScores_->push_back(*score);
  }
}

// Reads one rounds-board line. In the campaign "p_2_7|900|35|dev_12_76_Ann_B" gives level 2, round
// 7, score 900, 35 seconds, device dev, 12 killed, accuracy 0.76 and nickname Ann_B. Only a key
// without exactly three parts rejects the line; missing later fields keep their defaults.
std::optional<DreamloScore> DreamloScores::ParseScore(const std::string& line) const {
  std::vector<std::string> fields = DreamloFormat::SplitFields(line);
  if (fields.empty()) return std::nullopt;
  DreamloScore score;
  score.isCampaign = isCampaign_;
  std::vector<std::string> key = DreamloFormat::Split(fields[0], '_');
  if (key.size() != 3) return std::nullopt;
  (isCampaign_ ? score.level : score.surviveIndex) = DreamloFormat::CheckInt(key[1]);
  score.round = DreamloFormat::CheckInt(key[2]);
  if (fields.size() > 1) score.score = DreamloFormat::CheckInt(fields[1]);
  if (fields.size() > 2) score.time = static_cast<float>(DreamloFormat::CheckInt(fields[2]));
  if (fields.size() > 3) {
    std::vector<std::string> parts = DreamloFormat::Split(fields[3], '_');
    // A text with too few parts is ignored as a whole, so the figures can't slip into the wrong
    // members. The score and time already read are kept.
    if (parts.size() >= 4) {
      score.device_id = parts[0];
      score.killed = DreamloFormat::CheckInt(parts[1]);
      score.accuracy = static_cast<float>(DreamloFormat::CheckInt(parts[2])) / 100.0f;
      score.nickName = DreamloFormat::Join(parts, 3, '_');
    }
  }
  return score;
}

// Swaps in the new result for the round it belongs to, which mode, round, level and survival index
// identify together. The row goes to the end of the table, so the order of rows is not kept.
void DreamloScores::UpdateTable(const DreamloScore& score) {
  if (tableStatus_ != ERequestStatus::Processed || !listScores_) return;
  std::vector<DreamloScore>& table = *listScores_;
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->isCampaign == score.isCampaign && it->round == score.round && it->level == score.level &&
        it->surviveIndex == score.surviveIndex) {
      // Erasing invalidates the iterator, so the loop has to stop here; only the first match is
      // removed.
      table.erase(it);
      break;
    }
  }
  table.push_back(score);
}

// [SECTION] Parsers

namespace {

// The name's parts for an entry kind; fewer than `least` parts is no entry.
std::optional<std::vector<std::string>> NameParts(const std::vector<std::string>& fields, size_t least) {
  if (fields.empty()) return std::nullopt;
  std::vector<std::string> parts = DreamloFormat::Split(fields[0], '_');
  if (parts.size() < least) return std::nullopt;
  return parts;
}

// A missing field and an unreadable one both give 0, so short lines need no special handling in
// the parsers.
int FieldInt(const std::vector<std::string>& fields, size_t index) {
  return index < fields.size() ? DreamloFormat::CheckInt(fields[index]) : 0;
}

}  // namespace

// Reads a campaign or survival line, whose name holds prefix, key, device and nickname.
// "p_1_dev_Ann_B|1500|1|6" with a survival prefix gives difficulty 1, device dev, nickname Ann_B,
// score 1500 and round 6. The third field is not used.
std::optional<DreamloPlayer> DreamloScores::ParseGlobalScore(const std::string& line) {
  std::vector<std::string> fields = DreamloFormat::SplitFields(line);
  auto name = NameParts(fields, 4);
  if (!name) return std::nullopt;
  DreamloPlayer player;
  // Campaign entries carry key 0 on the board, just like survival difficulty 0. The prefix
  // decides, and -1 restores the key that the rest of the code uses for the campaign.
  player.difficultIndex = (*name)[0] == prefixCampaignScore ? -1 : DreamloFormat::CheckInt((*name)[1]);
  player.device_id = (*name)[2];
  player.nickName = DreamloFormat::Join(*name, 3, '_');
  player.score = FieldInt(fields, 1);
  if (fields.size() > 3) {
    const std::string& text = fields[3];
    if (player.difficultIndex < 0) {
      std::vector<std::string> parts = DreamloFormat::Split(text, '_');
      // Level and round are taken together or not at all. Otherwise the round stays -1, which
      // GetData shows as "no data".
      if (parts.size() > 1) {
        player.level = DreamloFormat::CheckInt(parts[0]);
        player.round = DreamloFormat::CheckInt(parts[1]);
      }
    } else if (!text.empty()) {
      player.round = DreamloFormat::CheckInt(text);
    }
  }
  return player;
}

// Here the nickname stands in the text, not the name, so three name parts are enough. A text of
// "80_40_Ann_B" gives accuracy 80, 40 killed and nickname Ann_B; with fewer than three parts all
// of these keep their defaults.
std::optional<DreamloPlayer> DreamloScores::ParseMultiplayerScore(const std::string& line) {
  std::vector<std::string> fields = DreamloFormat::SplitFields(line);
  auto name = NameParts(fields, 3);
  if (!name) return std::nullopt;
  DreamloPlayer player;
  player.difficultIndex = DreamloFormat::CheckInt((*name)[1]);
  player.device_id = (*name)[2];
  player.score = FieldInt(fields, 1);
  // Other lobby keys send a fixed 1 in this field, which would otherwise show up as one rescued
  // crew member.
  if (player.difficultIndex == 7) player.savedCrew = FieldInt(fields, 2);
  if (fields.size() > 3) {
    std::vector<std::string> parts = DreamloFormat::Split(fields[3], '_');
    if (parts.size() >= 3) {
      player.accuracy = DreamloFormat::CheckInt(parts[0]);
      player.killed = DreamloFormat::CheckInt(parts[1]);
      player.nickName = DreamloFormat::Join(parts, 2, '_');
    }
  }
  return player;
}

// Reads the round from the seconds field, where EntryPath puts it. A text of "80_40_AB_C_Ann_B"
// gives accuracy 80, 40 killed, modules AB, turrets C and nickname Ann_B; the fifth part and all
// after it belong to the nickname.
std::optional<DreamloPlayer> DreamloScores::ParseC2Score(const std::string& line) {
  std::vector<std::string> fields = DreamloFormat::SplitFields(line);
  auto name = NameParts(fields, 3);
  if (!name) return std::nullopt;
  DreamloPlayer player;
  player.prefix = prefixC2Score;
  player.difficultIndex = DreamloFormat::CheckInt((*name)[1]);
  player.device_id = (*name)[2];
  player.score = FieldInt(fields, 1);
  player.round = FieldInt(fields, 2);
  if (fields.size() > 3) {
    std::vector<std::string> parts = DreamloFormat::Split(fields[3], '_');
    if (parts.size() >= 5) {
      player.accuracy = DreamloFormat::CheckInt(parts[0]);
      player.killed = DreamloFormat::CheckInt(parts[1]);
      player.modules = parts[2];
      player.turrets = parts[3];
      player.nickName = DreamloFormat::Join(parts, 4, '_');
    }
  }
  return player;
}

namespace {

// A reply whose lines are not entries (an error page served as a board, a broken proxy) is
// said once, so an empty list has a reason in the log; so is a reply cut short.
void LogUnreadLines(int unread, size_t lines, bool cut) {
  if (unread > 0)
    engine::Log::Warning("Leaderboard: " + std::to_string(unread) + " of " + std::to_string(lines) +
                         " reply lines were not board entries");
  if (cut)
    engine::Log::Warning("Leaderboard: a reply had more than " + std::to_string(DreamloFormat::kMaxReplyLines) +
                         " lines; the rest were not read");
}

}  // namespace

// Appends the wanted entries of a reply to `list`. With the campaign flag set only campaign lines
// are kept. Without it the filter leaves just the survival lines of the current difficulty, and no
// filter lets all four kinds through. Lines of an unwanted kind are passed over with continue and
// don't count as unread; only lines that could not be understood do.
void DreamloScores::ParseGlobalScores(bool useFilter, const std::optional<std::string>& reply,
                                      std::vector<DreamloPlayer>& list) const {
  bool cut = false;
  const std::vector<std::string> lines = DreamloFormat::SplitLines(reply, DreamloFormat::kMaxReplyLines, &cut);
  int unread = 0;
  size_t taken = 0, looked = 0;
  for (const std::string& line : lines) {
    // The limit counts the entries taken in this call, not the length of the list, so each board
    // of a combined download gets its full share. `looked` then gives the log the number of lines
    // really examined.
    if (taken >= kMaxEntries) break;
    ++looked;
    std::optional<DreamloPlayer> player;
    if (DreamloFormat::StartsWith(line, prefixCampaignScore)) {
      if (isCampaign_ || !useFilter) player = ParseGlobalScore(line);
      else continue;
    } else if (DreamloFormat::StartsWith(line, prefixSurviveScore)) {
      if (isCampaign_) continue;
      player = ParseGlobalScore(line);
      // The difficulty is known only after parsing, so this test can't be made on the prefix as
      // the others are.
      if (player && useFilter && player->difficultIndex != difficultIndex_) continue;
    } else if (DreamloFormat::StartsWith(line, prefixMultiplayerScore)) {
      if (isCampaign_ || useFilter) continue;
      player = ParseMultiplayerScore(line);
    } else if (DreamloFormat::StartsWith(line, prefixC2Score)) {
      if (isCampaign_ || useFilter) continue;
      player = ParseC2Score(line);
    }
    // Reached by a line with an unknown prefix as well as by one whose name has too few parts.
    if (!player) {
      ++unread;
      continue;
    }
    list.push_back(std::move(*player));
    ++taken;
  }
  LogUnreadLines(unread, looked, cut);
}

// Reads a board that belongs to one mode, from the network or from a packaged file. Entries of
// every known kind are taken without a filter, since the board itself was chosen by mode.
void DreamloScores::ParseModeScores(EGameModes mode, const std::optional<std::string>& reply,
                                    std::vector<DreamloPlayer>& list) {
  bool cut = false;
  const std::vector<std::string> lines = DreamloFormat::SplitLines(reply, DreamloFormat::kMaxReplyLines, &cut);
  int unread = 0;
  size_t taken = 0, looked = 0;
  for (const std::string& line : lines) {
    if (taken >= kMaxEntries) break;
    ++looked;
    std::optional<DreamloPlayer> player;
    if (DreamloFormat::StartsWith(line, prefixCampaignScore) || DreamloFormat::StartsWith(line, prefixSurviveScore))
      player = ParseGlobalScore(line);
    else if (DreamloFormat::StartsWith(line, prefixMultiplayerScore))
      player = ParseMultiplayerScore(line);
    else if (DreamloFormat::StartsWith(line, prefixC2Score))
      player = ParseC2Score(line);
    if (!player) {
      ++unread;
      continue;
    }
    // Entries of several modes end up in one shared list, and this mark tells them apart there.
    player->mode = mode;
    list.push_back(std::move(*player));
    ++taken;
  }
  LogUnreadLines(unread, looked, cut);
}

// [SECTION] Board downloads

namespace {

// The read code of a mode's board; none for the modes without one.
const std::string* ModeBoard(EGameModes mode) {
  // Null means that the mode has no board at all. A known board whose code is not set gives a
  // pointer to an empty string, and the request then fails in Fetch.
  const DreamloSettings& settings = DreamloSettings::Current();
  switch (mode) {
    case EGameModes::Campaign: return &settings.publicCampaignCode;
    case EGameModes::SurviveEasy: return &settings.publicEasyCode;
    case EGameModes::SurviveMedium: return &settings.publicMediumCode;
    case EGameModes::SurviveHard: return &settings.publicHardCode;
    case EGameModes::RuzeRidiva: return &settings.publicAuroraCode;
    case EGameModes::Campaign2: return &settings.publicC2Code;
    default: return nullptr;
  }
}

}  // namespace

// Works like RequestScoreTable, with a status of its own. The filter matters only for the call
// that starts the download; once that is finished, later calls get totalPlayers_ as it stands,
// whatever they ask for.
void DreamloScores::RequestGlobalScores(bool useFilter) {
  switch (scoresStatus_) {
    case ERequestStatus::Initial:
      scoresStatus_ = ERequestStatus::InProcess;
      StartRoutine(DownloadContext(useFilter));
      break;
    case ERequestStatus::Processed:
      OnScoresUpdated.Invoke(totalPlayers_ ? &*totalPlayers_ : nullptr);
      break;
    default: break;
  }
}

engine::Routine DreamloScores::DownloadContext(bool useFilter) {
  const DreamloSettings& settings = DreamloSettings::Current();
  std::vector<std::pair<const std::string*, const char*>> boards;
  // With the filter on, a difficulty outside 0 to 2 leaves no board to load. The loop then has
  // nothing to do, and the result is an empty list rather than a failure.
  if (useFilter) {
    if (isCampaign_) boards.emplace_back(&settings.publicCampaignCode, "campaign");
    else if (difficultIndex_ == 0) boards.emplace_back(&settings.publicEasyCode, "easy");
    else if (difficultIndex_ == 1) boards.emplace_back(&settings.publicMediumCode, "medium");
    else if (difficultIndex_ == 2) boards.emplace_back(&settings.publicHardCode, "hard");
  } else {
    boards = {{&settings.publicCampaignCode, "campaign"}, {&settings.publicEasyCode, "easy"},
              {&settings.publicMediumCode, "medium"},     {&settings.publicHardCode, "hard"},
              {&settings.publicAuroraCode, "co-op"},      {&settings.publicC2Code, "second-campaign"}};
  }
  // Starts out holding an empty list, because an optional without a value stands for failure here.
  std::optional<std::vector<DreamloPlayer>> result(std::in_place);
  for (const auto& [code, name] : boards) {
    auto reply = std::make_shared<Reply>();
    co_await Fetch(Url(*code, "/pipe"), std::string(name) + " board download", reply);
    if (!reply->ok) {
      // The boards are fetched one after another, and the first failure drops what the earlier
      // ones gave. Subscribers get the complete set or null, never a part of it.
      result.reset();
      break;
    }
    ParseGlobalScores(useFilter, reply->text, *result);
  }
  // Status and list are both in place before the event, so a handler that calls back in sees the
  // finished result.
  scoresStatus_ = ERequestStatus::Processed;
  totalPlayers_ = std::move(result);
  OnScoresUpdated.Invoke(totalPlayers_ ? &*totalPlayers_ : nullptr);
}

bool DreamloScores::Has(const std::vector<EGameModes>& list, EGameModes mode) {
  return std::find(list.begin(), list.end(), mode) != list.end();
}

// Removing the mode before adding it keeps it in one list at a time, which the order of tests in
// GetModeStatus depends on for a true answer.
void DreamloScores::Move(std::vector<EGameModes>& from, std::vector<EGameModes>& to, EGameModes mode) {
  from.erase(std::remove(from.begin(), from.end(), mode), from.end());
  to.push_back(mode);
}

// Asking for the status also starts the load when the mode is in none of the three lists. A failed
// mode stays in its list, so asking again reports the failure and sends no new request.
ERequestStatus DreamloScores::GetModeStatus(EGameModes mode) {
  if (Has(processedModes_, mode)) return ERequestStatus::Processed;
  if (Has(inProcessModes_, mode)) return ERequestStatus::InProcess;
  if (Has(failedModes_, mode)) return ERequestStatus::Failed;
  StartRoutine(ModeRequest(mode));
  // The lists are searched again because the routine can finish before its first wait, as it does
  // for a packaged board or a mode without one. Such a caller gets the outcome at once.
  if (Has(processedModes_, mode)) return ERequestStatus::Processed;
  if (Has(failedModes_, mode)) return ERequestStatus::Failed;
  return ERequestStatus::InProcess;
}

engine::Routine DreamloScores::ModeRequest(EGameModes mode) {
  // Entered before any waiting, so a second status query during the download finds the mode here
  // and starts no second request.
  inProcessModes_.push_back(mode);
  if (!totalPlayers_) totalPlayers_.emplace();
  const std::string* board = ModeBoard(mode);
  // A packaged board takes precedence over the network. If it can't be loaded the mode counts as
  // failed, and the online board is not tried instead.
  if (const DreamloCache* cache = TryGetCache(mode)) {
    std::vector<DreamloPlayer> list;
    bool loaded = LoadCache(*cache, list);
    for (DreamloPlayer& player : list) totalPlayers_->push_back(std::move(player));
    Move(inProcessModes_, loaded ? processedModes_ : failedModes_, mode);
  } else if (!board) {
    // A mode without a board can never load: it is failed, not loading for ever.
    Move(inProcessModes_, failedModes_, mode);
  } else {
    auto reply = std::make_shared<Reply>();
    co_await Fetch(Url(*board, "/pipe"), "board download of mode " + std::to_string(static_cast<int>(mode)), reply);
    if (reply->ok) ParseModeScores(mode, reply->text, *totalPlayers_);
    // An answered request counts as processed even when none of its lines were entries; only a
    // failed request makes the mode failed.
    Move(inProcessModes_, reply->ok ? processedModes_ : failedModes_, mode);
  }
  // Raised for success and failure alike, after the mode has moved to its final list. The event
  // doesn't say which it was, so a handler has to ask GetModeStatus.
  OnScoresUpdated2.Invoke(mode, &*totalPlayers_);
}

const DreamloCache* DreamloScores::TryGetCache(EGameModes mode) const {
  // The first match wins if a mode is listed twice. The pointer leads into cachedScores and holds
  // only while that list is unchanged.
  for (const DreamloCache& cache : cachedScores)
    if (cache.mode == mode) return &cache;
  return nullptr;
}

// Gives false only when the file can't be loaded. A damaged board is reported in the log but still
// counts as loaded, with the entries that could be read.
bool DreamloScores::LoadCache(const DreamloCache& cache, std::vector<DreamloPlayer>& list) const {
  std::optional<std::string> text = engine::Resources::LoadText("CachedScores/" + cache.fileName);
  if (!text) {
    engine::Log::Warning("Leaderboard: the packaged board CachedScores/" + cache.fileName + " is missing");
    return false;
  }
  // The list may already hold entries, so only the growth from here on is counted as read.
  const size_t before = list.size();
  ParseModeScores(cache.mode, text, list);
  // A packaged board is ours: one that is empty or holds lines that are not entries is damaged.
  const size_t lines = DreamloFormat::SplitLines(text).size();
  const size_t read = list.size() - before;
  // The parser stops at kMaxEntries, so a longer file is not held to its full line count. With 5
  // lines and 3 entries, 3 is below the smaller of 5 and the limit as long as that limit is above
  // 3, and the warning appears.
  if (read == 0 || read < std::min(lines, kMaxEntries))
    engine::Log::Warning("Leaderboard: the packaged board CachedScores/" + cache.fileName + " has " +
                         std::to_string(read) + " board entries in " + std::to_string(lines) + " lines");
  return true;
}

}  // namespace spacetd
