// DreamloScores: the scene's whole client of the web leaderboard service. It uploads scores and
// round records, downloads boards (one context list, or one list per game mode, some answered
// from boards packaged with the game), checks once per scene whether this device is banned and
// asks for the last published version. Every request is a routine that waits for its reply on
// the main thread, so no frame waits on the network; results come back through the events, a
// null list meaning the request failed, and are delivered again to later requests in the scene.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "leaderboards/DreamloPlayer.h"
#include "rounds/DreamloScore.h"
#include "leaderboards/EGameModes.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class RoundStat;

/// A board read from a packaged text file instead of the service.
struct DreamloCache {
  EGameModes mode = EGameModes::None;
  /// A text resource under "CachedScores/", in the service's reply format.
  std::string fileName;
};

using DreamloTableHandler = engine::Event<const std::vector<DreamloScore>*>;
using DreamloRoundHandler = engine::Event<const DreamloScore*>;
using DreamloScoresHandler = engine::Event<const std::vector<DreamloPlayer>*>;
using DreamloModeScoresHandler = engine::Event<EGameModes, const std::vector<DreamloPlayer>*>;
/// The last published version's text; none when its entry has too few fields.
using VersionEvent = engine::Event<const std::optional<std::string>&>;

class DreamloScores : public engine::Component {
  ENGINE_COMPONENT(DreamloScores)
 public:
  static constexpr const char* kBannedKey = "IsBanned";
  static constexpr const char* prefixCampaign = "campaign";
  static constexpr const char* prefixSurvive = "survive";
  static constexpr const char* prefixCampaignScore = "c100";
  static constexpr const char* prefixSurviveScore = "u100";
  static constexpr const char* prefixMultiplayerScore = "m100";
  static constexpr const char* prefixC2Score = "a100";
  static constexpr const char* prefixVersion = "LAST_VERSION";
  /// Entries read from one board's reply: boards come best first and the lists show a top 100.
  static constexpr size_t kMaxEntries = 100;

  // [SECTION] Scene settings
  std::vector<DreamloCache> cachedScores;
  /// Listeners of the last published version; with any, the check runs when the scene starts.
  VersionEvent OnGetVersion;

  // [SECTION] Events
  DreamloRoundHandler OnRoundUpdated;
  DreamloTableHandler OnTableUpdated;
  DreamloScoresHandler OnScoresUpdated;
  DreamloModeScoresHandler OnScoresUpdated2;

  // [SECTION] Frame
  /// Sets the scene's score context (first campaign, or survival of a difficulty), then as below.
  void InitDreamlo(bool isCampaign, int difficultIndex);
  /// Forgets the rounds table and reads the ban flag, starting the ban check when it is not stored.
  void InitDreamlo();
  void Start() override;

  // [SECTION] Score uploads
  /// Campaign (key -1) or survival (key 0, 1, 2) upload; the board's reply comes through
  /// OnScoresUpdated, null when the upload failed.
  void UpdateScore(int difficultIndex, int score);
  /// Co-op voyage entries (key 7) only; nothing is reported.
  void UpdateMultiplayer(const DreamloPlayer& player);
  /// Second-campaign entries; nothing is reported.
  void UpdateC2(const DreamloPlayer& player);

  /// The request path of an entry after "/add/" or "/add-pipe/": name/score/seconds/text, with
  /// the nickname escaped. Campaign and survival take the scene's difficulty for their name.
  std::string EntryPath(const DreamloPlayer& player) const;

  // [SECTION] Parsers
  static std::optional<DreamloPlayer> ParseGlobalScore(const std::string& line);
  static std::optional<DreamloPlayer> ParseMultiplayerScore(const std::string& line);
  static std::optional<DreamloPlayer> ParseC2Score(const std::string& line);
  /// Appends the accepted entries of a reply in the scene's context (the first kMaxEntries); the
  /// filter keeps only the context's own board kind.
  void ParseGlobalScores(bool useFilter, const std::optional<std::string>& reply, std::vector<DreamloPlayer>& list) const;
  /// Appends the entries of a reply (the first kMaxEntries), tagged with the mode.
  static void ParseModeScores(EGameModes mode, const std::optional<std::string>& reply, std::vector<DreamloPlayer>& list);
  /// Field 3 of the version entry; none with three fields or fewer.
  static std::optional<std::string> ParseVersion(const std::string& reply);

  // [SECTION] Rounds board
  /// Uploads a finished round's record and reads the stored best back (OnRoundUpdated).
  void RequestUpdateRound(const RoundStat& currentRound);
  /// The context's rounds table through OnTableUpdated: downloaded once, then delivered again.
  void RequestScoreTable();
  /// Replaces the same round in a loaded table; the record goes to the end.
  void UpdateTable(const DreamloScore& score);
  void ParseTable(const std::optional<std::string>& reply);
  std::optional<DreamloScore> ParseScore(const std::string& line) const;
  /// The rounds-board key of a round: "campaign_<level>_<round>" or "survive_<difficulty>_<round>".
  std::string RoundKey(int survivalDifficulty) const;

  // [SECTION] Board downloads
  /// The context list through OnScoresUpdated: one board with the filter on, all six without.
  void RequestGlobalScores(bool useFilter);
  /// The state of a mode's list; the first call starts its request (answered at once from a
  /// packaged board). The list comes through OnScoresUpdated2.
  ERequestStatus GetModeStatus(EGameModes mode);
  const DreamloCache* TryGetCache(EGameModes mode) const;
  /// Reads a packaged board into `list`; false when the file is missing.
  bool LoadCache(const DreamloCache& cache, std::vector<DreamloPlayer>& list) const;

  // [SECTION] State
  bool isBanned() const { return isBanned_; }
  bool isCampaign() const { return isCampaign_; }
  int difficultIndex() const { return difficultIndex_; }
  ERequestStatus tableStatus() const { return tableStatus_; }
  ERequestStatus scoresStatus() const { return scoresStatus_; }
  const std::optional<std::vector<DreamloScore>>& listScores() const { return listScores_; }
  const std::optional<std::vector<DreamloPlayer>>& totalPlayers() const { return totalPlayers_; }

 private:
  struct Reply;
  /// GETs `url` (empty: the board is not configured) and waits for the reply. `what` names the
  /// request in the log; the address never goes there, it holds board codes.
  engine::Routine Fetch(std::string url, std::string what, std::shared_ptr<Reply> reply);
  std::string Url(const std::string& code, const std::string& operation) const;

  engine::Routine BanCheck(std::string deviceId);
  engine::Routine VersionCheck();
  engine::Routine UploadScore(DreamloPlayer player);
  engine::Routine UploadMultiplayer(DreamloPlayer player);
  engine::Routine UploadC2(DreamloPlayer player);
  engine::Routine UploadRound(int survivalDifficulty, std::shared_ptr<RoundStat> round);
  engine::Routine DownloadTable();
  engine::Routine DownloadContext(bool useFilter);
  engine::Routine ModeRequest(EGameModes mode);

  static void Move(std::vector<EGameModes>& from, std::vector<EGameModes>& to, EGameModes mode);
  static bool Has(const std::vector<EGameModes>& list, EGameModes mode);

  bool isBanned_ = false;
  bool isCampaign_ = false;
  int difficultIndex_ = 0;
  std::optional<std::vector<DreamloScore>> listScores_;
  ERequestStatus tableStatus_ = ERequestStatus::Initial;
  std::optional<std::vector<DreamloPlayer>> totalPlayers_;
  ERequestStatus scoresStatus_ = ERequestStatus::Initial;
  std::vector<EGameModes> inProcessModes_, processedModes_, failedModes_;
};

}  // namespace spacetd
