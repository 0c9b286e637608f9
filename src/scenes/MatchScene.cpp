// The match scene and the match's script commands.
#include "scenes/MatchScene.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <sstream>

#include "core/TurretLibrary.h"
#include "frontend/LanguageManager.h"
#include "frontend/SettingsFPS.h"
#include "host/ScriptRunner.h"
#include "leaderboards/DreamloScores.h"
#include "multiplayer/GameOverWindow.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetController.h"
#include "multiplayer/NetLoader.h"
#include "multiplayer/NetModeSettings.h"
#include "multiplayer/NetScores.h"
#include "multiplayer/NetTurret.h"
#include "multiplayer/Network.h"
#include "multiplayer/ReconnectWindow.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/SceneManager.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "rounds/HeatSlider.h"
#include "scenes/MatchHud.h"
#include "scenes/MatchTurretHud.h"
#include "scenes/MatchWorld.h"
#include "scenes/SceneTable.h"
#include "scenes/VoyageWorld.h"
#include "scenes/WindowWidgets.h"

namespace spacetd {

namespace {

using widgets::Caption;
using widgets::PlaceAt;
using widgets::WindowButton;

// Builds the match scene in code and gives scripts the "mp" command that takes a client from
// connecting to leaving without the lobby screens. BuildMatchScene creates the controller with its
// mode settings, then the hub, then the canvas, whose windows are wired back into the hub's
// fields. Later code, the script conditions included, reaches the windows through the hub, so
// these assignments must stay complete. MatchCommand acts on the network client or the hub, and
// its "wait" runs frames until Condition holds, which is how a script keeps step with the network.
// kSpotCount sets how many turret spots the station gets.
constexpr int kSpotCount = 8;

// BuildMatchScene calls this first, so both network templates are registered before any object of
// the scene exists.
void RegisterMatchTemplates() {
  NetScores::RegisterTemplate();
  NetTurret::RegisterTemplate();
}

// Stores the window and its two text fields in the hub, which fills them later; the captions start
// empty. The window is returned still active, and BuildMatchScene switches it off.
engine::GameObject* BuildPopup(engine::GameObject* canvas, LobbyManager& hub) {
  engine::GameObject* popup = widgets::Window(canvas, "Popup", {620, 170});
  PlaceAt(popup, {0, 150});
  hub.popupText = popup;
  hub.infoTitle = Caption(popup, "Title", "", {580, 44}, {0, 52}, 30);
  hub.infoText = Caption(popup, "Info", "", {580, 90}, {-0, -22}, 24);
  return popup;
}

// Builds the results window around one prepared row, which the window keeps as its template. The
// title and row texts start empty and are reached through the fields set here, so a new column
// needs both a Caption and a field in GameOverPlayer.
GameOverWindow* BuildResults(engine::GameObject* canvas, LobbyManager& hub) {
  engine::GameObject* window = widgets::Window(canvas, "Results", {900, 560});
  auto* results = window->AddComponent<GameOverWindow>();
  results->textTitle = Caption(window, "Title", "", {860, 56}, {0, 236}, 40);
  engine::Image* content = engine::UIFactory::CreateImage(window, "Content", {860, 380});
  content->color = engine::Color(0, 0, 0, 0.25f);
  PlaceAt(content->gameObject(), {0, 10});
  auto* layout = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 6;
  // With forced expansion off in both directions, rows aren't stretched to fill the 380-high
  // panel; each asks for the height of 44 set on its LayoutElement.
  layout->childForceExpandHeight = false;
  layout->childForceExpandWidth = false;
  layout->childAlignment = engine::ETextAnchor::UpperCenter;
  results->content = content->gameObject();

  engine::Image* row = engine::UIFactory::CreateImage(content->gameObject(), "RowTemplate", {840, 44});
  row->color = engine::Color(0.12f, 0.18f, 0.3f, 1);
  row->gameObject()->AddComponent<engine::LayoutElement>()->SetPreferredHeight(44);
  auto* item = row->gameObject()->AddComponent<GameOverPlayer>();
  engine::Image* flash = engine::UIFactory::CreatePanel(row->gameObject(), "Highlight", engine::Color(1, 0.92f, 0.02f, 0.3f));
  // The highlight lies across the row, so it is kept out of raycasts, and it starts hidden because
  // it is meant for particular rows only.
  flash->raycastTarget = false;
  flash->gameObject()->SetActive(false);
  item->objFlash = flash->gameObject();
  const auto left = engine::ETextAnchor::MiddleLeft, right = engine::ETextAnchor::MiddleRight;
  item->textNumber = Caption(row->gameObject(), "Number", "", {60, 40}, {-385, 0}, 24, right);
  item->textPlayer = Caption(row->gameObject(), "Name", "", {330, 40}, {-170, 0}, 24, left);
  item->textAccuracy = Caption(row->gameObject(), "Accuracy", "", {130, 40}, {90, 0}, 22, right);
  item->textKills = Caption(row->gameObject(), "Kills", "", {110, 40}, {225, 0}, 22, right);
  item->textScores = Caption(row->gameObject(), "Score", "", {130, 40}, {335, 0}, 24, right);
  // The template sits inside the visible content panel, so it is switched off to keep an empty row
  // from showing in the list.
  row->gameObject()->SetActive(false);
  results->playerTemplate = item;

  engine::Button* menu = WindowButton(window, "Menu", LanguageManager::GameTexts().butMenu, {240, 60}, {0, -236});
  // The click handler captures a Ref, not the hub's address, and asks it again on each click. If
  // the hub is gone by then, Get() gives null and the click does nothing.
  engine::Ref<LobbyManager> owner = &hub;
  menu->onClick.Subscribe([owner] {
    if (LobbyManager* h = owner.Get()) h->ButtonExitToMenu();
  });
  return results;
}

// The three panels stand for the stages of a lost match: trying to reconnect, waiting after the
// host left, and the outcome. Script conditions tell the stages apart by which panel is active, so
// swapping panels here would also change what "reconnecting" and "hostleft" report. Only the first
// panel has a fixed text; the other two are filled while the match runs.
ReconnectWindow* BuildReconnect(engine::GameObject* canvas, LobbyManager& hub) {
  engine::GameObject* window = widgets::Window(canvas, "Reconnect", {760, 360});
  auto* reconnect = window->AddComponent<ReconnectWindow>();
  const auto& texts = LanguageManager::ForgeTexts();
  reconnect->textTitle = Caption(window, "Title", "", {720, 56}, {0, 140}, 36);
  engine::GameObject* panelReconnect = engine::GameObject::Create("Reconnecting", window);
  Caption(panelReconnect, "Text", texts.txtReconnectArea, {700, 50}, {0, 50}, 26);
  reconnect->panelReconnect = panelReconnect;
  engine::GameObject* panelWait = engine::GameObject::Create("HostLeft", window);
  reconnect->textWait = Caption(panelWait, "Text", "", {700, 110}, {0, 20}, 26);
  reconnect->panelWait = panelWait;
  engine::GameObject* panelResult = engine::GameObject::Create("Result", window);
  reconnect->textResult = Caption(panelResult, "Text", "", {700, 100}, {0, -40}, 24);
  reconnect->panelResult = panelResult;
  engine::Button* menu = WindowButton(window, "Menu", LanguageManager::GameTexts().butMenu, {240, 60}, {0, -135});
  engine::Ref<LobbyManager> owner = &hub;
  menu->onClick.Subscribe([owner] {
    if (LobbyManager* h = owner.Get()) h->ButtonExitToMenu();
  });
  return reconnect;
}

/// The in-game buttons along the bottom edge, each shown only when the mode offers it.
void BuildButtons(engine::GameObject* canvas, NetController& controller) {
  engine::Image* layer = engine::UIFactory::CreatePanel(canvas, "Hud", engine::Color(0, 0, 0, 0));
  // The panel is transparent and serves as a parent, so raycasts are off; otherwise it could take
  // clicks meant for what lies beneath it.
  layer->raycastTarget = false;
  engine::GameObject* bar = layer->gameObject();
  struct Entry {
    const char* name;
    EGameButton kind;
  };
  const Entry entries[] = {{"Shop", EGameButton::Shop},           {"Upgrades", EGameButton::Upgrades},
                           {"Inventory", EGameButton::Inventory}, {"SwitchTurret", EGameButton::SwitchTurret},
                           {"Map", EGameButton::AuroraMap},       {"Commanders", EGameButton::Commanders}};
  const auto& game = LanguageManager::GameTexts();
  // Three to each side of the middle, where the player's own turret and its spot number stand.
  const float columns[] = {-540, -355, -170, 170, 355, 540};
  size_t column = 0;
  for (const Entry& entry : entries) {
    // Entries take columns in order, so Shop stands at -540 and Commanders at 540. The remainder
    // keeps the index in range: a seventh entry would get column 0 again and land on top of Shop,
    // so a new button needs a new column as well.
    const float x = columns[column++ % std::size(columns)];
    std::string caption = entry.name;
    // Only this button has a translated caption; the others show their entry name, which therefore
    // serves as both object name and visible text.
    if (entry.kind == EGameButton::SwitchTurret) caption = game.butNextTurret;
    engine::Button* button = WindowButton(bar, entry.name, caption, {180, 56}, {x, 0});
    // Moves the button from the bar's middle to its bottom edge, 44 units up, so the row stays at
    // the edge whatever the height of the canvas.
    PlaceAt(button->gameObject(), {x, 44}, {0.5f, 0});
    button->gameObject()->AddComponent<SetGameButton>()->gameButton = entry.kind;
    controller.buttons.push_back(button);
    // Only the turret switch gets its click handler here. The other buttons are just handed to the
    // controller's list with their kind attached.
    if (entry.kind == EGameButton::SwitchTurret) {
      engine::Ref<NetController> owner = &controller;
      button->onClick.Subscribe([owner] {
        if (NetController* c = owner.Get()) c->SwitchTurret();
      });
    }
  }
  engine::Text* lag = Caption(bar, "Lag", "", {320, 30}, {0, 0}, 20, engine::ETextAnchor::UpperLeft);
  // The lag text is tied to the top left corner and the clock below to the top right, so both keep
  // their distance from the corners when the canvas changes size.
  PlaceAt(lag->gameObject(), {175, -24}, {0, 1});
  bar->AddComponent<LagDisplay>()->text = lag;
  // The line with the frame rate follows Show FPS.
  lag->gameObject()->AddComponent<SettingsFPS>();
  engine::Text* clock = Caption(bar, "Clock", "00:00", {140, 36}, {0, 0}, 26, engine::ETextAnchor::UpperRight);
  PlaceAt(clock->gameObject(), {-90, -24}, {1, 1});
  bar->AddComponent<TimerUI>()->textTimer = clock;
  // The lag text, clock and buttons are all children of the bar, so this single entry covers them
  // together.
  controller.listAlwaysHide.push_back(bar);
}

// Creates the settings object for one mode and links it to the asset with the same lobby mode.
// Null assets are skipped, and if two match, the later one wins. If none matches, netMode keeps
// its default. With plain set, the object is a PlainMatchSettings behind the base pointer, which
// callers can find again with dynamic_cast.
NetModeSettings* AddSettings(engine::GameObject* parent, ELobbyMode mode, const std::vector<const ScriptableNetMode*>& modes,
                             bool plain) {
  engine::GameObject* object = engine::GameObject::Create("Settings " + std::to_string(static_cast<int>(mode)), parent);
  NetModeSettings* settings = plain ? object->AddComponent<PlainMatchSettings>() : object->AddComponent<NetModeSettings>();
  settings->lobbyMode = mode;
  for (const ScriptableNetMode* asset : modes)
    if (asset && asset->lobbyMode == mode) settings->netMode = asset;
  return settings;
}

// Writes the match state for scripts and for the run reporter, and copes with there being no hub.
// The state is "waiting" until gameStarted is set, "counting" while the timer also runs, and
// "playing" after that. Bots that gave up their place are listed again in brackets at the end.
void PrintMatch(std::ostream& out) {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub) {
    out << "match: no hub\n";
    return;
  }
  out << "match: mode " << static_cast<int>(LobbyManager::LobbyMode) << ", place " << hub->PlayerIndex << ", state "
      << (!hub->gameStarted ? "waiting" : hub->isTimerRunning ? "counting" : "playing") << ", init " << hub->initCount << ", over " << (LobbyManager::GameOver ? "yes" : "no")
      << ", start time " << hub->startTime << ", lines";
  for (const MatchStats& record : hub->listPlayers) out << " " << record.actorId << ":" << record.Score();
  out << ", bots";
  for (const MatchStats& record : hub->listBots) out << " " << record.nickName << "@" << record.botIndex;
  for (const auto& entry : hub->listIneBots)
    if (IneBot* bot = entry.Get(); bot && bot->suspended) out << " (" << bot->stats.nickName << " gave its place)";
  out << "\n";
}

}  // namespace

// The order matters: the settings need the loaded modes and the bot template, the windows need the
// hub, and the world and HUD builders at the end receive hub, controller and canvas already
// filled.
void BuildMatchScene() {
  RegisterMatchTemplates();
  engine::GameObject::Create("Main Camera")->SetTag("MainCamera");
  std::vector<const ScriptableNetMode*> modes;
  for (ScriptableNetMode* mode : engine::Resources::TryLoadAll<ScriptableNetMode>("Multiplayer/Modes")) modes.push_back(mode);

  // The station's turret spots, two players' worth per side.
  engine::GameObject* station = engine::GameObject::Create("Station");
  for (int i = 0; i < kSpotCount; ++i) {
    engine::GameObject* spot = engine::GameObject::Create("Spot" + std::to_string(i), station);
    // Lays the spots out in two rows of four, 6 units apart and centred on x = 0. Spot 5, for
    // example, has column 1 and row 1, giving x = 1 * 6 - 9 = -3 and z = 6.
    spot->transform().SetLocalPosition({static_cast<float>(i % 4) * 6 - 9, 2, static_cast<float>(i / 4) * 6});
  }

  engine::GameObject* controllerObject = engine::GameObject::Create("NetController");
  auto* controller = controllerObject->AddComponent<NetController>();
  engine::GameObject* bot = engine::GameObject::Create("BotTemplate", controllerObject);
  auto* botData = bot->AddComponent<IneBot>();
  // The bot profile is optional: without the asset the template keeps the component's own
  // defaults. It is then switched off so that the template itself doesn't take part in the match.
  if (const auto* profile = engine::Resources::TryLoad<IneBotProfile>("Multiplayer/Bots/IneBot")) profile->ApplyTo(*botData);
  bot->SetActive(false);
  // The warp-gate modes' settings come with the match world.
  for (ELobbyMode mode : {ELobbyMode::StationFight, ELobbyMode::RuzeRidiva}) {
    NetModeSettings* settings = AddSettings(controllerObject, mode, modes, mode == ELobbyMode::StationFight);
    settings->bot = bot->GetComponent<IneBot>();
    // The cast succeeds only for StationFight, the one mode created as plain in this loop. It
    // alone gets the station's spots and has its shop and inventory turned off.
    if (auto* plain = dynamic_cast<PlainMatchSettings*>(settings)) {
      plain->stationSpots = station;
      settings->shop = false;
      settings->inventory = false;
    }
    controller->settings.push_back(settings);
  }

  auto* boards = engine::GameObject::Create("Boards")->AddComponent<DreamloScores>();
  engine::GameObject* hubObject = engine::GameObject::Create("LobbyManager");
  auto* hub = hubObject->AddComponent<LobbyManager>();
  hub->dreamloScores = boards;
  hub->modes = modes;
  for (const ScriptableNetMode* mode : modes)
    if (mode && mode->lobbyMode == ELobbyMode::StationFight) hub->defaultTestMode = mode;
  // The buttons ask the hub's mode whether they show, so the canvas wakes after the hub.
  engine::UIFactory::CreateEventSystem("EventSystem");
  engine::GameObject* root = engine::UIFactory::CreateCanvas("Match")->gameObject();
  BuildButtons(root, *controller);
  // The popup is hidden from the start, while the two windows below are left in the state their
  // builders return. Only the results window joins the controller's window list; the reconnect
  // window is reached through the hub alone.
  BuildPopup(root, *hub)->SetActive(false);
  GameOverWindow* results = BuildResults(root, *hub);
  ReconnectWindow* reconnect = BuildReconnect(root, *hub);
  hub->gameOverWindow = results;
  hub->reconnectWindow = reconnect;
  controller->windows.push_back(results->gameObject());
  BuildMatchWorld(*hub, *controller, root);
  BuildMatchHud(root, *hub);
  // The co-op voyage adds its ship, seats, steps and windows; the station modes their turrets'.
  if (RoomPlaysVoyage()) BuildVoyageWorld(*hub, *controller, root);
  else BuildMatchTurretHud(*hub, *controller, root);
  SetRunReporter(PrintMatch);
}

// [SECTION] Script commands: the match path without the lobby screens.

namespace {

// Puts words split by the script reader back together with single spaces. Join({"connect", "host",
// "5055", "Ann", "Lee"}, 3) gives "Ann Lee", which is how a nickname may contain spaces. A start
// past the end gives an empty string.
std::string Join(const std::vector<std::string>& words, size_t from) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

// Answers one question about the present moment and changes nothing, so "wait" can ask it once per
// frame. The room, hub and windows are looked up afresh each time, because the frames in between
// may replace them. Missing objects or arguments mean false, except that "players" without a
// number asks for at least one.
bool Condition(const std::string& what, const std::vector<std::string>& args) {
  engine::NetClient& client = Network::Client();
  if (what == "connected") return client.IsConnectedAndReady();
  if (what == "room") return client.InRoom();
  if (what == "rooms") return !client.RoomList().empty();
  if (what == "players") {
    int wanted = args.empty() ? 1 : std::atoi(args[0].c_str());
    return client.CurrentRoom() && client.CurrentRoom()->ActivePlayerCount() >= wanted;
  }
  if (what == "alone") return client.CurrentRoom() && client.CurrentRoom()->ActivePlayerCount() <= 1;
  if (what == "active" || what == "inactive") {
    const engine::NetRoom* room = client.CurrentRoom();
    const engine::NetPlayer* player = room && !args.empty() ? room->Player(std::atoi(args[0].c_str())) : nullptr;
    // An actor who isn't in the room fulfils neither word, so "inactive" means a player who
    // dropped out but still holds a place, not one who has left for good.
    return player && player->isInactive == (what == "inactive");
  }
  if (what == "ready") {
    const engine::NetRoom* room = client.CurrentRoom();
    if (!room) return false;
    // One inactive player, or one who never set the property, is enough to make the whole room not
    // ready.
    for (const auto& [actor, player] : room->players) {
      auto it = player.properties.find("ready");
      if (player.isInactive || it == player.properties.end() || !it->second.AsBool()) return false;
    }
    return true;
  }
  if (what == "scene") {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    return scene && !args.empty() && scene->buildIndex() == std::atoi(args[0].c_str());
  }
  LobbyManager* hub = LobbyManager::Instance();
  // Stays true after the countdown has ended, when PrintMatch already says "playing", so a script
  // that looks late still passes. "started" below is the stricter test, which also needs the timer
  // to have stopped.
  if (what == "counting") return hub && hub->gameStarted;
  if (what == "started") return hub && hub->gameStarted && !hub->isTimerRunning;
  if (what == "results") return hub && LobbyManager::GameOver;
  if (what == "score") {
    // score <actor> <at least>
    if (!hub || args.size() < 2) return false;
    MatchStats* record = hub->FindPlayerStats(std::atoi(args[0].c_str()));
    return record && record->Score() >= std::atoi(args[1].c_str());
  }
  // Shared guard for the window conditions: with no hub or no reconnect window the answer is
  // false, and the check passed in can rely on a live window.
  auto windowOn = [&](auto check) {
    ReconnectWindow* window = hub ? hub->reconnectWindow.Get() : nullptr;
    return window && check(*window);
  };
  // Held once the way back has begun: a quick rejoin can be through before a script looks.
  if (what == "reconnecting")
    return windowOn([](ReconnectWindow& w) {
      return (w.gameObject()->activeSelf() && w.panelReconnect->activeSelf()) ||
             w.reconnectStatus == EReconnectStatus::Connected;
    });
  // Needs both a closed window and the Connected status. The closed window alone would also be
  // true in a match that never lost its connection.
  if (what == "rejoined")
    return windowOn([](ReconnectWindow& w) {
      return !w.gameObject()->activeSelf() && w.reconnectStatus == EReconnectStatus::Connected;
    });
  if (what == "hostleft")
    return windowOn([](ReconnectWindow& w) { return w.gameObject()->activeSelf() && w.panelWait->activeSelf(); });
  // An unknown word is simply false, so a misspelt condition in "wait" isn't reported at once but
  // uses up the full waiting time first.
  return false;
}

// Runs one "mp" subcommand, named by the first argument, which must be present. Failures use the
// comma operator: the message is assigned to error first, then false is returned. Requests to the
// network only report whether they could be sent; a script uses "wait" to see the result.
bool MatchCommand(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::vector<std::string>& a = line.args;
  const std::string& what = a[0];
  engine::NetClient& client = Network::Client();
  std::ostream& out = context.Out();
  if (what == "realtime") {
    // Another program watches this run's lines as they come.
    out << std::unitbuf;
    Network::SetRealTimePacing(true);
    return true;
  }
  if (what == "connect") {
    if (a.size() < 4) return error = "mp connect <host> <port> <nickname>", false;
    client.SetNickName(Join(a, 3));
    if (!client.ConnectToAddress(a[1], static_cast<uint16_t>(std::atoi(a[2].c_str()))))
      return error = "the connection could not be started", false;
    return true;
  }
  if (what == "lobby") return client.JoinLobby() || (error = "not on the master server", false);
  if (what == "create") {
    // create <lobby mode> <max players, 0: the mode's> <bots 0|1>: a room as the lobby makes it
    if (a.size() < 4) return error = "mp create <mode> <max players> <bots 0|1>", false;
    const ScriptableNetMode* mode = nullptr;
    for (const ScriptableNetMode* known : engine::Resources::LoadAll<ScriptableNetMode>("Multiplayer/Modes"))
      if (static_cast<int>(known->lobbyMode) == std::atoi(a[1].c_str())) mode = known;
    if (!mode) return error = "no mode has the lobby mode " + a[1], false;
    // The lobby offers no way to start a mode still in development, and neither does a script.
    if (mode->inDevelopment) return error = "the mode \"" + mode->modeName.english + "\" is in development", false;
    engine::RoomOptions options = NetLoader::MakeRoomOptions(*mode, a[3] == "1");
    // Zero or a negative number keeps the mode's own limit. The cap must come before the cast to
    // one byte: 300 becomes 255, whereas a bare cast would wrap it to 44.
    if (const int limit = std::atoi(a[2].c_str()); limit > 0) options.maxPlayers = static_cast<uint8_t>(std::min(limit, 255));
    client.SetPlayerProperties({{"ready", false}});
    return client.CreateRoom(options) || (error = "the room could not be asked for", false);
  }
  if (what == "join") {
    if (client.RoomList().empty()) return error = "no room listed", false;
    client.SetPlayerProperties({{"ready", false}});
    // Takes the first room in the list without looking at its name or mode, so a script that needs
    // a certain room has to make sure it is the one listed first.
    return client.JoinRoom(client.RoomList().front().name) || (error = "the join could not be asked for", false);
  }
  if (what == "ready") return client.SetPlayerProperties({{"ready", true}}) || (error = "not in a room", false);
  if (what == "start") {
    if (!client.IsMasterClient()) return error = "only the master starts the match", false;
    // The room property is set before the level load is requested, and only the load's result
    // decides whether the command succeeds.
    client.SetRoomProperties({{"start", true}});
    return client.LoadLevel(kMatchSceneIndex) || (error = "the level load was refused", false);
  }
  if (what == "startnotmaster") {
    // The room server and the hub refuse this; the run shows that they do.
    bool asked = client.SetRoomProperties({{LobbyManager::START_TIME, 1.0f}});
    out << "mp: a start time from a non-master was " << (asked ? "sent" : "held back by the client") << "\n";
    return true;
  }
  if (what == "score") {
    LobbyManager* hub = LobbyManager::Instance();
    if (!hub || a.size() < 3) return error = "mp score <actor> <points> (in a match)", false;
    // Adds to the actor's points instead of setting them, so 50 given twice makes 100, and a
    // negative number takes points away.
    hub->GetPlayerStats(std::atoi(a[1].c_str())).stats.Scores += std::atoi(a[2].c_str());
    return true;
  }
  if (what == "end") {
    // Only PlainMatchSettings can be ended from here. The cast gives null for the other settings
    // and also when no settings are in place, so both cases end in the error.
    auto* plain = dynamic_cast<PlainMatchSettings*>(LobbyManager::ModeSettings);
    if (!plain) return error = "the match has no end of its own", false;
    plain->EndMatch();
    return true;
  }
  if (what == "endnotmaster") {
    NetScores* board = NetScores::Instance();
    if (!board) return error = "no scoreboard", false;
    // As with the start time, either outcome counts as success and is only printed; the command
    // fails just when there is no scoreboard to address.
    bool sent = client.Rpc(board->viewId, NetScores::kEndMethod, engine::ERpcTarget::Others, {std::vector<uint8_t>{0, 0, 0, 0}});
    out << "mp: an end message from a non-master was " << (sent ? "sent" : "held back by the client") << "\n";
    return true;
  }
  if (what == "leave") {
    // In a match this takes the same way out as the windows' Menu buttons. Without a hub there is
    // no scene to leave, so only the room is left.
    if (LobbyManager* hub = LobbyManager::Instance()) hub->ButtonExitToMenu();
    else client.LeaveRoom();
    return true;
  }
  if (what == "drop") {
    client.SimulateConnectionLoss();
    return true;
  }
  if (what == "print") {
    PrintMatch(out);
    // The windows add their lines only while they are open, so ordinary output during play is the
    // PrintMatch line alone.
    if (LobbyManager* hub = LobbyManager::Instance())
      if (GameOverWindow* window = hub->gameOverWindow.Get(); window && window->gameObject()->activeSelf())
        out << "results: " << (window->victory ? "victory" : "defeat") << "\n" << window->Describe();
    if (LobbyManager* hub = LobbyManager::Instance())
      if (ReconnectWindow* window = hub->reconnectWindow.Get(); window && window->gameObject()->activeSelf()) {
        out << "reconnect window: " << window->textTitle->text;
        if (window->panelWait->activeSelf()) out << " | " << window->textWait->text;
        if (window->panelResult->activeSelf()) out << " | " << window->textResult->text;
        out << "\n";
      }
    return true;
  }
  // For "wait 10 players 2" the limit is 10 and Condition receives "players" with {"2"}. With no
  // further arguments the rest is empty, as the size check allows begin() + 3 to be the end.
  if (what == "wait") {
    // wait <seconds> <condition> [arguments]
    if (a.size() < 3) return error = "mp wait <seconds> <condition> [arguments]", false;
    double limit = std::atof(a[1].c_str());
    std::vector<std::string> rest(a.begin() + 3, a.end());
    const double end = engine::Time::realtimeSinceStartup() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0. The limit is in real seconds, and a request to quit ends the wait with the same
    // error as running out of time.
    while (!Condition(a[2], rest)) {
      if (engine::Time::realtimeSinceStartup() > end || engine::Application::quitRequested())
        return error = "waited " + a[1] + " s for " + Join(a, 2), false;
      // Runs the game from inside the command; without this frame nothing would be received or
      // updated, and the condition could never change.
      context.RunFrames(1);
    }
    out << "mp: " << Join(a, 2) << " at frame " << engine::Time::frameCount() << "\n";
    return true;
  }
  return error = "unknown mp command \"" + what + "\"", false;
}

// The variable exists for its initializer, which registers the command during static
// initialization, before any scene is built. The returned value is of no further use.
const bool kCommandsRegistered = [] {
  ScriptRunner::Register("mp", {1, -1, "mp <realtime|connect|lobby|create|join|ready|start|score|end|leave|drop|print|wait> ...",
                                MatchCommand});
  return true;
}();

}  // namespace

}  // namespace spacetd
