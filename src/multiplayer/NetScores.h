// NetScores: the match's scoreboard object, created by the master when the players are ready.
// The master streams every player's score; at the end it sends every player's and bot's final
// line in one buffered call, and every peer (late joiners too) opens the results.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "multiplayer/MatchStats.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetTypes.h"

namespace spacetd {

class NetScores : public engine::Component {
  ENGINE_COMPONENT(NetScores)
 public:
  static constexpr const char* kTemplate = "NetScores";
  static constexpr const char* kEndMethod = "RPC_End";
  /// Most lines a peer's message may carry (players or bots).
  static constexpr int32_t kMaxLines = 64;

  static NetScores* Instance() { return instance_.Get(); }
  /// Registers the network object's template.
  static void RegisterTemplate();

  /// The last score received.
  int scores = 0;
  int viewId = 0;

  /// The hub's player lines (every room player has one).
  std::vector<MatchStats>& List();
  MatchStats* GetStatsByActorId(int actorId);

  /// Master only: sends the final lines of every player and bot.
  void FinishGame();

  /// The end message: players (actor number, common record), then bots (bot form).
  struct EndMessage {
    std::vector<std::pair<int32_t, MatchStats>> players;
    std::vector<MatchStats> bots;
  };
  static std::vector<uint8_t> WriteEnd(const std::vector<MatchStats>& players, const std::vector<MatchStats>& bots);
  /// Nothing when a count, length or the size does not fit the bytes.
  static std::optional<EndMessage> ReadEnd(std::span<const uint8_t> bytes);

  /// Score stream: a count, then (actor number, score) per line.
  static std::vector<uint8_t> WriteScores(const std::vector<MatchStats>& players);
  /// Applies a score message by actor number; false (nothing applied) when it is malformed.
  static bool ApplyScores(std::span<const uint8_t> bytes, std::vector<MatchStats>& players, int& lastScore);

  void RPC_End(const engine::NetRpcCall& call);

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<NetScores> instance_;
};

}  // namespace spacetd
