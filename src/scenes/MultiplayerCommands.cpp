// The multiplayer script commands.
//
//   netwait <seconds> lobby|offline|room|allready|left|pinged   until the session is there
//   netwait <seconds> rooms <n> | joinable <n> | players <n> | scene <index> | chat <word>
//     (joinable: listed rooms whose Join button is live: open, not full and not started)
//   net                                                  prints the session
//
// The waits run frames until the condition holds or the time (real seconds, since the room
// service answers in real time) runs out, which fails the script.
#include "scenes/MultiplayerCommands.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/ScriptRunner.h"
#include "multiplayer/MultiplayerUI.h"
#include "multiplayer/NetLoader.h"
#include "multiplayer/Network.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/net/NetClient.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace spacetd {

namespace {

// Lets a script wait for a state of the multiplayer session and print that session. NetWait asks
// Holds, runs one frame when the answer is no, and asks again until the limit passes. Holds and
// Report keep no state of their own: both read the live client, and Holds also the screen's
// widgets, each time they run. Client() gives null while Network has no client, so callers test it
// before use. CheckNetWait vets the duration and the condition's name against a list that has to
// match the branches in Holds.
engine::NetClient* Client() { return (Network::HasClient() ? &Network::Client() : nullptr); }

// The optional third argument, or 1 when it is left out, so "rooms" alone waits for one room. Text
// that is not a number counts as 0.
int Count(const ScriptLine& line) { return line.args.size() > 2 ? std::atoi(line.args[2].c_str()) : 1; }

// The room screen's chat shows the word.
bool ChatShows(const std::string& word) {
  MultiplayerUI* ui = engine::World::FindObjectOfType<MultiplayerUI>(true);
  engine::Text* chat = ui ? ui->textChat.Get() : nullptr;
  return chat && chat->text.find(word) != std::string::npos;
}

bool Holds(const ScriptLine& line) {
  const std::string& what = line.args[1];
  engine::NetClient* client = Client();
  // Scene, chat and pinged are answered before the client is tested, because they read none and
  // can hold without a session.
  if (what == "scene") {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    return scene && scene->buildIndex() == Count(line);
  }
  if (what == "chat") return line.args.size() > 2 && ChatShows(line.args[2]);
  if (what == "pinged") {
    MultiplayerUI* ui = engine::World::FindObjectOfType<MultiplayerUI>(true);
    // With no rows the loop below would find nothing unmeasured and report success, so an empty
    // list counts as not pinged yet.
    if (!ui || ui->updatingPing || ui->regionItems.empty()) return false;
    for (auto& row : ui->regionItems)
      if (RegionItem* item = row.Get(); !item || item->Ping == RegionItem::kUnknownPing) return false;
    return true;
  }
  if (!client) return false;
  const engine::NetRoom* room = client->CurrentRoom();
  // A ready offline session also counts as the lobby, so this wait ends whichever way connecting
  // turns out. "offline" accepts only the second case.
  if (what == "lobby") return client->InLobby() || (client->OfflineMode() && client->IsConnectedAndReady());
  if (what == "offline") return client->OfflineMode() && client->IsConnectedAndReady();
  if (what == "room") return room != nullptr;
  if (what == "left") return room == nullptr && client->IsConnectedAndReady();
  if (what == "joinable") {
    // The server lists a room's player count as of its last lobby update, which may come after
    // a leave: a room just left shows full until then.
    NetLoader* loader = engine::World::FindObjectOfType<NetLoader>(true);
    if (!loader) return false;
    int open = 0;
    for (const engine::RoomInfo& listed : loader->cachedRoomList)
      if (MultiplayerUI::CanJoin(listed, nullptr)) ++open;
    // Counts are lower limits: with three rooms listed and one of them full, "joinable 2" holds
    // and "joinable 3" keeps waiting.
    return open >= Count(line);
  }
  if (what == "players") return room && room->ActivePlayerCount() >= Count(line);
  if (what == "allready") return room && MultiplayerUI::AllReady(*room);
  if (what == "rooms") {
    NetLoader* loader = engine::World::FindObjectOfType<NetLoader>(true);
    return loader && static_cast<int>(loader->cachedRoomList.size()) >= Count(line);
  }
  return false;
}

void Report(std::ostream& out) {
  engine::NetClient* client = Client();
  if (!client) {
    out << "net: no session\n";
    return;
  }
  // Offline is tested first, so an offline session prints "offline" even while it is not ready.
  out << "net: " << (client->OfflineMode() ? "offline" : client->IsConnectedAndReady() ? "connected" : "not connected");
  if (!client->CurrentRegion().empty()) out << ", region " << client->CurrentRegion();
  out << ", stored region " << (engine::PlayerPrefs::HasKey("Region") ? engine::PlayerPrefs::GetString("Region") : "none");
  if (NetLoader* loader = engine::World::FindObjectOfType<NetLoader>(true)) out << ", " << loader->cachedRoomList.size() << " rooms listed";
  if (const engine::NetRoom* room = client->CurrentRoom()) {
    out << "; room of " << room->ActivePlayerCount() << "/" << room->maxPlayers << (client->IsMasterClient() ? ", master" : "");
    for (const auto& [key, value] : room->properties)
      if (key == NetLoader::c_Start || key == NetLoader::c_AllowBots) out << ", " << key << " " << (value.AsBool() ? "on" : "off");
    for (const auto& [actor, player] : room->players) {
      // A player who has not set the ready property yet is printed as not ready.
      auto ready = player.properties.find(NetLoader::c_ready);
      out << "; player " << actor << (ready != player.properties.end() && ready->second.AsBool() ? " ready" : " not ready");
    }
  }
  out << "\n";
}

bool NetWait(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const double limit = std::strtod(line.args[0].c_str(), nullptr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (!Holds(line)) {
    // The clock is read only after Holds has failed, so a condition that is already true passes
    // under any limit, and one met during the last frame still counts.
    if (std::chrono::steady_clock::now() > end) {
      std::string what = line.rest;
      return error = "the session did not reach \"" + what + "\" in time", false;
    }
    context.RunFrames(1);
    // Gives the processor away between frames, since the answers come from a service and not from
    // running frames faster.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  context.Out() << "net reached " << line.args[1] << (line.args.size() > 2 ? " " + line.args[2] : std::string()) << "\n";
  return true;
}

bool CheckNetWait(const ScriptLine& line, std::string& error) {
  double seconds = 0;
  if (!ScriptRunner::ParseNumber(line.args[0], 0.01, 600, false, seconds, error)) return false;
  static const char* const known[] = {"lobby", "offline", "room", "left", "allready", "rooms", "joinable", "players", "scene", "chat", "pinged"};
  for (const char* k : known)
    if (line.args[1] == k) return true;
  return error = "unknown condition \"" + line.args[1] + "\"", false;
}

}  // namespace

void RegisterMultiplayerCommands() {
  // Registration is reached from the initializer at the end of this file and from
  // BuildMultiplayerScreen. The flag turns the second call into a no-op.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The minimum of two arguments is what lets the handlers read args[0] and args[1] unchecked;
  // args[2] is optional and tested at each use.
  ScriptRunner::Register("netwait", {2, 3, "netwait <seconds> <condition> [n]", NetWait, CheckNetWait});
  ScriptRunner::Register("net", {0, 0, "net", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                   Report(c.Out());
                                   return true;
                                 }});
}

const bool kMultiplayerCommandsRegistered = (RegisterMultiplayerCommands(), true);

}  // namespace spacetd
