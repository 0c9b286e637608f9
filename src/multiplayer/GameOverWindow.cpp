// GameOverWindow and GameOverPlayer.
#include "multiplayer/GameOverWindow.h"

#include <algorithm>
#include <cmath>

#include "frontend/LanguageManager.h"
#include "leaderboards/DreamloScores.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/ui/RichText.h"

namespace spacetd {

// Builds the end-of-match results from the hub's match lines and hands a won co-op voyage's own
// line to the boards. Opening the window clears the old rows, sorts players and bots together,
// clones the row template once per line and lets each row fill its own labels. The upload hook and
// the saved crew count are static, so they are shared by all windows and can be set before one
// opens. The log text is read back from the filled rows, so it has to be made after them.
std::function<void(const DreamloPlayer&)> GameOverWindow::upload = [](const DreamloPlayer& entry) {
  if (LobbyManager* hub = LobbyManager::Instance())
    if (DreamloScores* boards = hub->dreamloScores.Get()) boards->UpdateMultiplayer(entry);
};
int GameOverWindow::savedCrew = 0;

namespace {
// A label that is not set is skipped, so a template may leave some out.
void Set(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* label = text.Get()) label->text = value;
}
void Show(const engine::Ref<engine::Text>& text, bool on) {
  if (engine::Text* label = text.Get()) label->gameObject()->SetActive(on);
}
/// Whole percent, as "P0" shows it.
std::string Percent(float share) { return std::to_string(static_cast<int>(std::lround(share * 100.0f))) + "%"; }
}  // namespace

void GameOverPlayer::Init(int number, const MatchStats& record, int localActor) {
  // A bot's line is never highlighted, even if its actor id equals the local one.
  if (engine::GameObject* flash = objFlash.Get()) flash->SetActive(!record.isBot && record.actorId == localActor);
  Set(textNumber, std::to_string(number) + ".");
  Set(textPlayer, record.ProNickname());
  // Accuracy is a fraction here, so 0.456 shows as 46%; a board entry already holds whole
  // percents.
  Set(textAccuracy, "<sprite=6>" + Percent(record.stats.Accuracy()));
  Set(textKills, "<sprite=7>" + std::to_string(record.stats.kills));
  Set(textScores, "<sprite=8>" + std::to_string(record.Score()));
  shots = record.stats.shots;
  // Laser hits are added as a float, so the sum can be fractional; Describe rounds it for the log.
  hits = static_cast<float>(record.stats.ammoHits) + record.stats.laserHits;
  // Switched on explicitly, because the board form of Init can hide these two labels.
  Show(textAccuracy, true);
  Show(textKills, true);
  gameObject()->SetActive(true);
}

// Accuracy and kills are filled in either case but shown only for a multiplayer board. The shots
// and hits fields keep their values, as a board entry does not set them here.
void GameOverPlayer::Init(int number, const DreamloPlayer& entry, bool isPlayer, bool isMultiplayer) {
  Set(textNumber, std::to_string(number) + ".");
  Set(textPlayer, entry.nickName);
  Set(textScores, std::to_string(entry.score));
  Set(textAccuracy, std::to_string(entry.accuracy) + "%");
  Set(textKills, std::to_string(entry.killed));
  Show(textAccuracy, isMultiplayer);
  Show(textKills, isMultiplayer);
  if (engine::GameObject* flash = objFlash.Get()) flash->SetActive(isPlayer);
  gameObject()->SetActive(true);
}

// The result points into the two vectors passed in, so both must outlive it and must not grow
// while it is in use.
std::vector<const MatchStats*> GameOverWindow::SortedResults(const std::vector<MatchStats>& players,
                                                             const std::vector<MatchStats>& bots) {
  std::vector<const MatchStats*> all;
  for (const MatchStats& record : players) all.push_back(&record);
  for (const MatchStats& record : bots) all.push_back(&record);
  // Stable, so equal scores keep their order and players stay ahead of bots: players 50 and 80
  // with a bot at 80 give player 80, bot 80, player 50.
  std::stable_sort(all.begin(), all.end(), [](const MatchStats* a, const MatchStats* b) { return a->Score() > b->Score(); });
  return all;
}

void GameOverWindow::Open(bool won) {
  victory = won;
  const auto& texts = LanguageManager::GameTexts();
  Set(textTitle, won ? texts.titleVictory : texts.titleDefeat);
  if (engine::GameObject* team = teamTemplate.Get()) team->SetActive(false);
  GameOverPlayer* prototype = playerTemplate.Get();
  // The template itself stays hidden; Init switches each copy on once it is filled.
  if (prototype) prototype->gameObject()->SetActive(false);
  // Rows of an earlier opening are destroyed first, or a second opening would list everyone twice.
  for (auto& row : rows)
    if (GameOverPlayer* item = row.Get()) engine::Destroy(item->gameObject());
  rows.clear();
  LobbyManager* hub = LobbyManager::Instance();
  if (hub && prototype) {
    int localActor = Network::HasClient() ? Network::Client().LocalActorNumber() : 0;
    auto sorted = SortedResults(hub->GetPlayerStatsList(), hub->listBots);
    // Without a content object the rows go beside the template, under its parent.
    engine::Transform* parent = content ? &content->transform() : &prototype->gameObject()->parent()->transform();
    for (size_t i = 0; i < sorted.size(); ++i) {
      engine::GameObject* copy = engine::Instantiate(prototype->gameObject(), parent);
      copy->name = "Row" + std::to_string(i + 1);
      auto* row = copy->GetComponent<GameOverPlayer>();
      row->Init(static_cast<int>(i) + 1, *sorted[i], localActor);
      rows.push_back(row);
    }
  }
  // Only a won co-op voyage goes to the boards: the local player's own line.
  if (won && LobbyManager::LobbyMode == ELobbyMode::RuzeRidiva && hub && upload) {
    int localActor = Network::HasClient() ? Network::Client().LocalActorNumber() : 0;
    for (const MatchStats& record : hub->GetPlayerStatsList())
      if (record.actorId == localActor && !record.isBot) {
        // The fraction is cut to whole percent here, not rounded: 0.456 is sent as 45.
        upload(DreamloPlayer::FromLobby(ELobbyMode::RuzeRidiva, record.WhiteNickname(), record.Score(),
                                        static_cast<int>(record.stats.Accuracy() * 100.0f), record.stats.kills, savedCrew));
        // One entry per voyage is enough, so the search ends at the local player's line.
        break;
      }
  }
  gameObject()->SetActive(true);
  engine::Log::Info("results: " + std::string(won ? "victory" : "defeat") + "\n" + Describe());
}

std::string GameOverWindow::Describe() const {
  std::string out;
  // Rows whose object is gone are skipped.
  for (const auto& entry : rows) {
    const GameOverPlayer* row = entry.Get();
    if (!row) continue;
    auto plain = [](const engine::Ref<engine::Text>& text) {
      // An unset label gives an empty string; the others go through the rich text parser because
      // they can carry sprite tags.
      if (!text) return std::string();
      return engine::RichText::Join(engine::RichText::Parse(text->text, {}));
    };
    out += "results: " + plain(row->textNumber) + " " + plain(row->textPlayer) + " score " + plain(row->textScores) +
           " kills " + plain(row->textKills) + " accuracy " + plain(row->textAccuracy) + " shots " +
           std::to_string(row->shots) + " hits " + std::to_string(static_cast<int>(std::lround(row->hits))) + "\n";
  }
  return out;
}

}  // namespace spacetd
