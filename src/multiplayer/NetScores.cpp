// NetScores.
#include "multiplayer/NetScores.h"

#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"

namespace spacetd {

// Carries running scores and final results from the master to the player lines of every peer's
// hub. During the match the stream writer packs scores with WriteScores and the receiving board
// applies them by actor number. At the end FinishGame packs all lines with WriteEnd, and RPC_End
// reads them back and opens the results. The lines belong to LobbyManager, so the board keeps no
// copy. Each writer and its reader must keep the same field order.
engine::Ref<NetScores> NetScores::instance_;

namespace {
// List returns a reference, so it needs something to refer to while there is no hub.
std::vector<MatchStats> noLines;
}

void NetScores::RegisterTemplate() {
  Network::RegisterTemplate(kTemplate, [](const engine::NetViewInfo& info) -> engine::GameObject* {
    // One board per peer: a second instantiation returns null, so the first keeps its view and its
    // handlers.
    if (NetScores::Instance()) {
      engine::Log::Warning("a second scoreboard was ignored");
      return nullptr;
    }
    engine::GameObject* object = Network::NewObject("NetScores");
    auto* view = object->AddComponent<NetView>();
    view->info = info;
    auto* board = object->AddComponent<NetScores>();
    board->viewId = info.viewId;
    // The handlers hold a Ref instead of a bare pointer, so a message that comes after the board
    // is destroyed finds null and is ignored.
    view->onRpc = [board = engine::Ref<NetScores>(board)](const engine::NetRpcCall& call) {
      if (NetScores* b = board.Get(); b && call.method == kEndMethod) b->RPC_End(call);
    };
    view->onStream = [board = engine::Ref<NetScores>(board)](const engine::NetStreamMessage& message) {
      NetScores* b = board.Get();
      if (!b) return;
      // Only the master's board speaks for the scores.
      const engine::NetRoom* room = Network::Client().CurrentRoom();
      if (room && message.senderActor != room->masterActor) return;
      if (!ApplyScores(message.bytes, b->List(), b->scores))
        engine::Log::Warning("match: a malformed score message was dropped");
    };
    // Set on every peer: it writes while this peer controls the board, so the scores go on
    // when the master that made it leaves.
    Network::Client().SetStreamWriter(info.viewId, engine::EStreamDelivery::UnreliableSequenced,
                                      [board = engine::Ref<NetScores>(board)](std::vector<uint8_t>& out) {
                                        NetScores* b = board.Get();
                                        // False tells the client that there is nothing to send,
                                        // because the board is gone.
                                        if (!b) return false;
                                        out = WriteScores(b->List());
                                        return true;
                                      });
    return object;
  });
}

void NetScores::Awake() {
  if (!instance_) instance_ = this;
  List();
}

void NetScores::OnDestroy() {
  // Only the registered board clears the reference, so destroying another one leaves it in place.
  if (instance_.Get() == this) instance_ = nullptr;
  if (Network::HasClient() && viewId) Network::Client().ClearStreamWriter(viewId);
}

std::vector<MatchStats>& NetScores::List() {
  LobbyManager* hub = LobbyManager::Instance();
  return hub ? hub->GetPlayerStatsList() : noLines;
}

MatchStats* NetScores::GetStatsByActorId(int actorId) {
  for (MatchStats& record : List())
    if (record.actorId == actorId) return &record;
  return nullptr;
}

// Each list is preceded by its own count, since ReadEnd has no other way to tell where the players
// stop and the bots begin.
std::vector<uint8_t> NetScores::WriteEnd(const std::vector<MatchStats>& players, const std::vector<MatchStats>& bots) {
  engine::ByteWriter out;
  out.WriteI32(static_cast<int32_t>(players.size()));
  for (const MatchStats& record : players) {
    out.WriteI32(record.actorId);
    record.WriteCommon(out);
  }
  out.WriteI32(static_cast<int32_t>(bots.size()));
  for (const MatchStats& record : bots) record.WriteBot(out);
  return out.Take();
}

std::optional<NetScores::EndMessage> NetScores::ReadEnd(std::span<const uint8_t> bytes) {
  engine::ByteReader in(bytes);
  EndMessage message;
  if (in.Remaining() < 4) return std::nullopt;
  int32_t n = in.ReadI32();
  // The sign is tested before the cast, as a negative count would become a huge size. The byte
  // test is a minimum here because the bot part still follows.
  if (n < 0 || n > kMaxLines || in.Remaining() < static_cast<size_t>(n) * (4 + MatchStats::kCommonBytes))
    return std::nullopt;
  for (int32_t i = 0; i < n; ++i) {
    int32_t actor = in.ReadI32();
    MatchStats record;
    if (!record.ReadCommon(in)) return std::nullopt;
    message.players.emplace_back(actor, record);
  }
  if (in.Remaining() < 4) return std::nullopt;
  int32_t m = in.ReadI32();
  if (m < 0 || m > kMaxLines || in.Remaining() < static_cast<size_t>(m) * (4 + 1 + 4 + MatchStats::kCommonBytes))
    return std::nullopt;
  for (int32_t i = 0; i < m; ++i) {
    // Starts from a blank bot line, which ReadBot then fills from the message.
    MatchStats bot = MatchStats::ForBot(0, "");
    if (!bot.ReadBot(in)) return std::nullopt;
    message.bots.push_back(bot);
  }
  // Leftover bytes also refuse the message, so a longer layout is not half understood.
  if (in.Remaining() != 0 || !in.Ok()) return std::nullopt;
  return message;
}

// Four bytes for the count and eight for each line, so three players take 28 bytes.
std::vector<uint8_t> NetScores::WriteScores(const std::vector<MatchStats>& players) {
  engine::ByteWriter out;
  out.WriteI32(static_cast<int32_t>(players.size()));
  for (const MatchStats& record : players) {
    out.WriteI32(record.actorId);
    out.WriteI32(record.Score());
  }
  return out.Take();
}

bool NetScores::ApplyScores(std::span<const uint8_t> bytes, std::vector<MatchStats>& players, int& lastScore) {
  engine::ByteReader in(bytes);
  if (in.Remaining() < 4) return false;
  int32_t count = in.ReadI32();
  // The size must match exactly and is checked before the loop, so a refused message has changed
  // no line.
  if (count < 0 || count > kMaxLines || in.Remaining() != static_cast<size_t>(count) * 8) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t actor = in.ReadI32();
    int32_t score = in.ReadI32();
    // A line this peer does not hold (a player who left before it came) is skipped.
    for (MatchStats& record : players)
      if (record.actorId == actor) {
        record.stats.Scores = score;
        // With several matching lines this ends as the score of the last one in the message, not
        // the highest.
        lastScore = score;
      }
  }
  return true;
}

void NetScores::FinishGame() {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub || !Network::HasClient()) return;
  // Shots are collected before the lines are packed, since the message is a snapshot and later
  // changes would not reach the other peers.
  hub->CollectShots();
  std::vector<uint8_t> message = WriteEnd(List(), hub->listBots);
  Network::Client().Rpc(viewId, kEndMethod, engine::ERpcTarget::AllBuffered, {std::move(message)});
}

void NetScores::RPC_End(const engine::NetRpcCall& call) {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub) return;
  const engine::NetRoom* room = Network::Client().CurrentRoom();
  // Offline play skips the sender test, and so does a peer without a current room.
  if (room && call.senderActor != room->masterActor && !Network::Client().OfflineMode()) {
    engine::Log::Warning("match: an end message from actor " + std::to_string(call.senderActor) +
                         ", who is not the master, was dropped");
    return;
  }
  const std::vector<uint8_t>* bytes = call.args.empty() ? nullptr : call.args[0].Get<std::vector<uint8_t>>();
  std::optional<EndMessage> message = bytes ? ReadEnd(*bytes) : std::nullopt;
  if (!message) {
    engine::Log::Warning("match: a malformed end message was dropped");
    return;
  }
  // Only the fields below are taken over; the rest of the hub's line, such as its streamed score,
  // stays as it was.
  for (auto& [actor, common] : message->players) {
    MatchStats* record = GetStatsByActorId(actor);
    if (!record) continue;  // a player this peer never saw
    record->victory = common.victory;
    record->stats.shots = common.stats.shots;
    record->stats.ammoHits = common.stats.ammoHits;
    record->stats.laserHits = common.stats.laserHits;
    record->stats.kills = common.stats.kills;
    record->damage = common.damage;
    record->gatesDestroyed = common.gatesDestroyed;
  }
  // Bots are replaced as a whole list, unlike players, who are matched by actor number.
  hub->listBots = message->bots;
  MatchStats* own = GetStatsByActorId(Network::Client().LocalActorNumber());
  // A peer without a line of its own sees the match as lost.
  hub->ShowGameOver(own && own->victory);
}

}  // namespace spacetd
