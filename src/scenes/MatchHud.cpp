// MatchHud.
#include "scenes/MatchHud.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>

#include "core/GameLog.h"
#include "core/MusicPlayer.h"
#include "core/SoundManager.h"
#include "core/Station.h"
#include "core/UpgradeTurret.h"
#include "frontend/DarkLoader.h"
#include "frontend/LanguageManager.h"
#include "host/ScriptRunner.h"
#include "multiplayer/GameOverWindow.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetController.h"
#include "multiplayer/NetModeSettings.h"
#include "multiplayer/NetShip.h"
#include "multiplayer/NetTurret.h"
#include "multiplayer/Network.h"
#include "multiplayer/WarpGate.h"
#include "multiplayer/ProgressIndicator.h"
#include "multiplayer/ShipManager.h"
#include "platform/audio/SoundLibrary.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "rounds/InventoryWindow.h"
#include "rounds/ShopWindow.h"
#include "rounds/UpgradeWindow.h"
#include "scenes/WindowWidgets.h"

namespace spacetd {

namespace {

using widgets::Caption;
using widgets::PlaceAt;

/// The master's "Con"/"Dis" lines (the bots coming and going) go to the feed.
class MatchFeedLines : public engine::Component {
  ENGINE_COMPONENT(MatchFeedLines)
 public:
  void OnEnable() override {
    // The feed is looked up for each line, not captured, so a line that arrives while there is no
    // feed is dropped. The id returned here is what OnDisable needs to end the subscription.
    subscription_ = ShipManager::OnFeedLine.Subscribe([](const std::string& nickname, bool connected) {
      GameLog* feed = GameLog::GetInstance();
      if (!feed) return;
      if (connected) feed->LogPlayerConnected(nickname);
      else feed->LogPlayerDisconnected(nickname);
    }, this);
  }
  void OnDisable() override { ShipManager::OnFeedLine.Unsubscribe(subscription_); }

 private:
  uint64_t subscription_ = 0;
};

/// Escape opens and closes the match menu; the match never pauses for it.
class MatchMenuKey : public engine::Component {
  ENGINE_COMPONENT(MatchMenuKey)
 public:
  engine::Ref<engine::GameObject> menu;
  void Update() override {
    // Acts when the key is let go, so holding it down toggles the menu once. During a fade the key
    // is ignored.
    if (!engine::Input::GetKeyUp(engine::EKeyCode::Escape) || DarkLoader::AreWeFading()) return;
    if (engine::GameObject* window = menu.Get()) window->SetActive(!window->activeSelf());
  }
};

// Builds the feed panel, one line as a template, and the GameLog that ties them together. The
// template is fully wired before it is switched off and handed over as the prefab. It ends up as a
// child of the canvas, so BuildMatchHud moves it along with the HUD's other parts.
GameLog* BuildFeed(engine::GameObject* canvas) {
  engine::Image* area = engine::UIFactory::CreateImage(canvas, "Feed", {600, 220});
  // Fully transparent: the area only gives the lines their place and size, and each line brings
  // its own dark backing.
  area->color = engine::Color(0, 0, 0, 0);
  area->raycastTarget = false;
  engine::GameObject* panel = area->gameObject();
  PlaceAt(panel, {320, -172}, {0, 1});
  auto* layout = panel->AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 4;
  layout->childForceExpandHeight = false;
  layout->childForceExpandWidth = false;
  layout->childAlignment = engine::ETextAnchor::UpperLeft;

  engine::Image* line = engine::UIFactory::CreateImage(panel, "Line", {600, 32});
  line->color = engine::Color(0, 0, 0, 0.45f);
  line->raycastTarget = false;
  line->gameObject()->AddComponent<engine::LayoutElement>()->SetPreferredHeight(32);
  auto* item = line->gameObject()->AddComponent<GameLogLine>();
  item->group = line->gameObject()->AddComponent<engine::CanvasGroup>();
  item->group->blocksRaycasts = false;
  item->text = Caption(line->gameObject(), "Text", "", {584, 30}, {0, 0}, 20, engine::ETextAnchor::MiddleLeft);
  // A long line shrinks from size 20 down to 12 to fit its 584 by 30 box.
  item->text->resizeTextForBestFit = true;
  item->text->resizeTextMinSize = 12;
  item->text->resizeTextMaxSize = 20;
  line->gameObject()->SetActive(false);
  // The template stays outside the list, so the list holds only the lines on show.
  line->gameObject()->transform().SetParent(&canvas->transform(), false);

  auto* feed = panel->AddComponent<GameLog>();
  feed->texts = GameLogTexts::Load("Multiplayer/GameLog");
  feed->logContent = panel;
  feed->linePrefab = line->gameObject();
  panel->AddComponent<MatchFeedLines>();
  return feed;
}

// Prepares the inactive object that the sound manager uses as its queue player. The sound manager
// has to exist before the HUD is built, as its field is set here.
void BuildRadio(engine::GameObject* canvas) {
  engine::GameObject* radio = engine::GameObject::Create("RadioTemplate", canvas);
  radio->SetActive(false);
  auto* player = radio->AddComponent<PlaySound>();
  player->source = radio->AddComponent<engine::AudioSource>();
  player->radioStart = engine::SoundLibrary::Get("radio");
  SoundManager* sound = SoundManager::GetInstance();
  sound->queuePlayer = radio;
}

/// The match's songs follow the fight: the combat layer while the player fights, the window layer
/// while one of the match's full windows covers it (shop, upgrades, inventory, results).
class MatchMusicLayer : public engine::Component {
  ENGINE_COMPONENT(MatchMusicLayer)
 public:
  void Start() override { Follow(); }
  void Update() override { Follow(); }

 private:
  // Adds the windows of one type to the list. The search takes in inactive objects, because a
  // window that is closed at the time of the lookup must be found too.
  template <class W>
  void Collect() {
    for (W* window : engine::World::FindObjectsOfType<W>(true)) windows_.push_back(window->gameObject());
  }
  bool AnyWindowOpen() {
    // The windows are built with the scene; they are looked up once.
    if (windows_.empty()) {
      Collect<ShopWindow>();
      Collect<UpgradeWindow>();
      Collect<InventoryWindow>();
      Collect<GameOverWindow>();
    }
    // The references are weak, so a window that has been destroyed yields null and counts as
    // closed. The test is activeInHierarchy, so a window under a switched-off parent counts as
    // closed as well.
    for (const auto& window : windows_)
      if (engine::GameObject* object = window.Get(); object && object->activeInHierarchy()) return true;
    return false;
  }
  // Runs each frame but acts only when the wanted layer differs from the last one chosen, so the
  // music is not reselected and the log not filled every frame. The starting value -1 means that
  // no layer has been chosen yet.
  void Follow() {
    const int layer = AnyWindowOpen() ? MusicPlayer::kLayerWindow : MusicPlayer::kLayerCombat;
    if (layer == shown_) return;
    shown_ = layer;
    if (MusicPlayer* music = MusicPlayer::GetInstance()) music->SelectLayer(layer);
    engine::Log::Info("music: layer " + std::to_string(layer) + " at frame " + std::to_string(engine::Time::frameCount()));
  }

  std::vector<engine::Ref<engine::GameObject>> windows_;
  int shown_ = -1;
};

void BuildMusic() {
  auto* music = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
  // A song that the library does not have is left out of the list, so the list holds no empty
  // clips.
  for (const char* song : {"music1", "music2"})
    if (auto clip = engine::SoundLibrary::Get(song)) music->songs.push_back(clip);
  music->gameObject()->AddComponent<MatchMusicLayer>();
}

// Builds the bar from the back forward: backing, fill, band, caption. The ProgressIndicator comes
// last because its fields point at those pieces, and the console's progress command drives it
// later.
void BuildProgress(engine::GameObject* canvas) {
  engine::Image* back = engine::UIFactory::CreateImage(canvas, "Progress", {420, 30});
  back->color = engine::Color(0, 0, 0, 0.55f);
  back->raycastTarget = false;
  PlaceAt(back->gameObject(), {0, -96}, {0.5f, 1});
  engine::GameObject* bar = back->gameObject();
  engine::Image* fill = engine::UIFactory::CreatePanel(bar, "Fill", engine::Color(0.2f, 0.8f, 1.0f, 1));
  // As a filled image the bar keeps its full size and SetFillAmount decides how much of it is
  // drawn, from 0 for nothing to 1 for the whole.
  fill->type = engine::EImageType::Filled;
  fill->fillMethod = engine::EFillMethod::Horizontal;
  fill->SetFillAmount(0);
  fill->raycastTarget = false;
  engine::Image* band = engine::UIFactory::CreatePanel(bar, "Handle", engine::Color(1, 1, 1, 0.55f));
  band->raycastTarget = false;
  engine::Text* caption = Caption(bar, "Caption", "", {410, 28}, {0, 0}, 18);
  caption->gameObject()->SetActive(false);
  auto* progress = bar->AddComponent<ProgressIndicator>();
  progress->group = bar->AddComponent<engine::CanvasGroup>();
  progress->group->blocksRaycasts = false;
  progress->fillImage = fill;
  progress->handle = band->gameObject()->GetComponent<engine::RectTransform>();
  progress->text = caption;
}

// Builds the score box and hands its label to NetAnimateScores. The "0" is what the label holds
// until the counter writes to it.
void BuildScore(engine::GameObject* canvas) {
  engine::Image* panel = engine::UIFactory::CreateImage(canvas, "Score", {190, 38});
  panel->color = engine::Color(0, 0, 0, 0.45f);
  panel->raycastTarget = false;
  PlaceAt(panel->gameObject(), {-105, -72}, {1, 1});
  engine::Text* label = Caption(panel->gameObject(), "Value", "0", {176, 36}, {0, 0}, 24, engine::ETextAnchor::MiddleRight);
  auto* counter = panel->gameObject()->AddComponent<NetAnimateScores>();
  counter->textScores = label;
  counter->prefix = "<sprite=8> ";
}

// Builds the menu window and the two ways to open it: a button on the canvas and the Escape key.
// The button handlers hold weak references to the window and the lobby manager, so a click after
// either is gone does nothing.
void BuildMenu(engine::GameObject* canvas, LobbyManager& hub) {
  engine::GameObject* window = widgets::Window(canvas, "MatchMenu", {520, 340});
  const auto& game = LanguageManager::GameTexts();
  Caption(window, "Title", game.butMenu, {480, 50}, {0, 120}, 34);
  engine::Ref<LobbyManager> owner = &hub;
  engine::Ref<engine::GameObject> self = window;
  engine::Button* resume = widgets::WindowButton(window, "Continue", game.butContinue, {300, 60}, {0, 40});
  resume->onClick.Subscribe([self] {
    if (engine::GameObject* w = self.Get()) w->SetActive(false);
  });
  engine::Button* menu = widgets::WindowButton(window, "Menu", game.butMenu, {300, 60}, {0, -35});
  menu->onClick.Subscribe([owner] {
    if (LobbyManager* h = owner.Get()) h->ButtonExitToMenu();
  });
  engine::Button* exit = widgets::WindowButton(window, "Exit", game.butQuit, {300, 60}, {0, -110});
  exit->onClick.Subscribe([owner] {
    if (LobbyManager* h = owner.Get()) h->ButtonExit();
  });
  window->SetActive(false);

  // The opening button belongs to the canvas, not to the window, or it would vanish along with the
  // closed menu.
  engine::Button* open = widgets::WindowButton(canvas, "MenuButton", game.butMenu, {120, 44}, {0, 0});
  PlaceAt(open->gameObject(), {-280, -30}, {1, 1});
  open->onClick.Subscribe([self] {
    if (engine::GameObject* w = self.Get()) w->SetActive(true);
  });
  canvas->AddComponent<MatchMenuKey>()->menu = window;
}

/// The mode's name and rules, opened by the "i" button beside the menu button.
void BuildInfo(engine::GameObject* canvas) {
  engine::GameObject* window = widgets::Window(canvas, "Info", {640, 420});
  auto* info = window->AddComponent<InfoWindow>();
  info->textTitle = Caption(window, "Title", "", {600, 50}, {0, 170}, 32);
  engine::ScrollRect* scroll = engine::UIFactory::CreateScrollView(window, "Rules", {600, 250});
  if (auto* face = scroll->gameObject()->GetComponent<engine::Image>()) face->color = engine::Color(0, 0, 0, 0.3f);
  PlaceAt(scroll->gameObject(), {0, 15});
  engine::RectTransform* content = scroll->content.Get();
  engine::Text* body = engine::UIFactory::CreateText(content->gameObject(), "Text", "", {580, 250});
  body->fontSize = 22;
  body->color = widgets::kText;
  body->raycastTarget = false;
  // Rules taller than the 250 units of the text box run on below it instead of being cut.
  body->verticalOverflow = engine::EVerticalWrapMode::Overflow;
  if (auto* rect = body->gameObject()->GetComponent<engine::RectTransform>()) {
    // Anchors and pivot both sit at the top left, so the text hangs from the top of the scroll
    // content, 10 units in and 8 down, whatever the content's height.
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetAnchoredPosition({10, -8});
  }
  info->textBody = body;
  info->scrollRect = scroll;
  engine::Ref<engine::GameObject> self = window;
  engine::Button* close = widgets::WindowButton(window, "Close", LanguageManager::GameTexts().butContinue, {240, 56}, {0, -165});
  close->onClick.Subscribe([self] {
    if (engine::GameObject* w = self.Get()) w->SetActive(false);
  });
  window->SetActive(false);
  engine::Button* open = widgets::WindowButton(canvas, "InfoButton", "i", {44, 44}, {0, 0});
  // Taken from the same corner as the menu button at -280. With centred pivots the two are 90
  // apart, and half widths of 60 and 22 leave a gap of 8.
  PlaceAt(open->gameObject(), {-370, -30}, {1, 1});
  open->onClick.Subscribe([self] {
    if (engine::GameObject* w = self.Get()) w->SetActive(true);
  });
}

// [SECTION] Script commands

bool PrintSync(std::ostream& out, std::string& error) {
  // What every peer must agree on: the gates' health, the enemy ids, the station's health and
  // levels and the turrets on their spots.
  LobbyManager* hub = LobbyManager::Instance();
  // The comma form used for errors throughout these commands: the message is stored in error
  // first, then false is what the function returns.
  if (!hub) return error = "hud sync: not in a match", false;
  // The time is printed with two decimals, and as 0.00 when there is no network client. The fixed
  // notation is switched off again right after, so it does not carry over to what is written next.
  out << std::fixed << std::setprecision(2) << "sync: t " << (Network::HasClient() ? Network::Client().ServerTime() : 0.0);
  out.unsetf(std::ios::floatfield);
  out << " gates";
  for (size_t i = 0; i < hub->ListGates.size(); ++i) {
    WarpGate* gate = hub->ListGates[i].Get();
    // A gate that is missing or switched off prints 0 instead of being skipped, so a figure's
    // place in the list is the gate's index: "0,40,0" means that only the second of three gates
    // has health.
    out << (i ? "," : " ") << (gate && gate->gameObject()->activeSelf() ? gate->PercentHealth() : 0);
  }
  out << " ids";
  size_t shown = 0;
  if (ShipManager* ships = ShipManager::Instance())
    for (const auto& entry : ships->activeShips)
      if (NetShip* ship = entry.Get()) out << (shown++ ? "," : " ") << ship->shipId;
  if (!shown) out << " -";
  Station* station = hub->station.Get();
  // Health is cut to a whole number, so 99.7 prints as 99. A value of -1 means that there is no
  // station, which keeps it apart from a station at 0.
  out << " station " << (station ? static_cast<int>(station->CurrentHealth()) : -1) << " hull "
      << (station ? station->hull.GetLevel() : -1) << " repair " << (station ? station->repair.GetLevel() : -1) << " turrets";
  std::vector<std::string> turrets;
  // Each turret becomes "spot:turret", with a "b" added for a bot's: "3:1b" is turret 1 on spot 3,
  // run by a bot.
  for (NetTurret* turret : engine::World::FindObjectsOfType<NetTurret>(false))
    turrets.push_back(std::to_string(turret->spotIndex) + ":" + std::to_string(turret->turretIndex) +
                      (turret->IsBot ? "b" : ""));
  // The order of the search is no basis for comparing peers, so the entries are sorted. They sort
  // as text, which puts "10:0" before "2:1", but the same set gives the same line everywhere.
  std::sort(turrets.begin(), turrets.end());
  for (size_t i = 0; i < turrets.size(); ++i) out << (i ? "," : " ") << turrets[i];
  if (turrets.empty()) out << " -";
  out << (LobbyManager::GameOver ? " over" : "") << "\n";
  return true;
}

// The order of the tests matters: the client is asked for only once it is known to exist.
bool IsMaster() { return Network::HasClient() && Network::Client().InRoom() && Network::Client().IsMasterClient(); }

// Whether the room shows what `until` asks: "players <n>", "inactive <actor>", "active <actor>",
// "over"; no condition is never met.
bool Reached(const std::vector<std::string>& until) {
  if (until.empty()) return false;
  // Tested before the room is looked up, so the end of the game is recognised even without a room.
  if (until[0] == "over") return LobbyManager::GameOver;
  const engine::NetRoom* room = Network::HasClient() ? Network::Client().CurrentRoom() : nullptr;
  if (!room || until.size() < 2) return false;
  // A word that is not a number becomes 0, so "players x" is met as soon as there is a room.
  const int n = std::atoi(until[1].c_str());
  if (until[0] == "players") return room->ActivePlayerCount() >= n;
  // An actor the room has no entry for meets neither "inactive" nor "active": a player who is gone
  // altogether does not count as inactive.
  const engine::NetPlayer* player = room->Player(n);
  if (until[0] == "inactive") return player && player->isInactive;
  if (until[0] == "active") return player && !player->isInactive;
  return false;
}

// watch <seconds> <every> [until ...]: a sync line every so often, and one at the end.
// guard <seconds> <every> <kill every> [until ...]: the same on the master, which also destroys
// every enemy ship each so often, so the station holds while the players come and go.
bool Watch(const std::vector<std::string>& a, ScriptContext& context, std::string& error) {
  const bool guard = a[0] == "guard";
  // The number of words before an optional "until", the command itself included. In "watch 30 1
  // until players 2" it is 3, so a[3] is "until" and the condition becomes "players 2".
  const size_t fixed = guard ? 4 : 3;
  if (a.size() < fixed) return error = guard ? "hud guard <seconds> <every> <kill every> [until ...]" : "hud watch <seconds> <every> [until ...]", false;
  if (guard && !IsMaster()) return error = "only the master destroys ships", false;
  // Real time is used for the deadline and the intervals, so the game's time scale does not
  // stretch or shorten them.
  const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
  // The floor of 0.05 seconds keeps the interval above zero, also when the argument is 0 or not a
  // number. Without it the due time would never move on.
  const double every = std::max(0.05, std::atof(a[2].c_str()));
  const double killEvery = guard ? std::max(0.05, std::atof(a[3].c_str())) : 0;
  std::vector<std::string> until;
  if (a.size() > fixed && a[fixed] == "until") until.assign(a.begin() + static_cast<long>(fixed) + 1, a.end());
  // The first sync line is due at once, the first kill only after a full interval.
  double next = engine::Time::realtimeSinceStartup(), nextKill = next + killEvery;
  std::ostream& out = context.Out();
  // The condition is checked before each frame, so one that already holds ends the wait without
  // running any.
  while (engine::Time::realtimeSinceStartup() < end && !engine::Application::quitRequested() && !Reached(until)) {
    const double now = engine::Time::realtimeSinceStartup();
    if (now >= next) {
      // Outside a match the line is skipped and the wait goes on, so a missing match does not end
      // the command.
      if (LobbyManager::Instance()) PrintSync(out, error);
      // The due time moves by the interval, not to the present, so late frames do not add up to a
      // drift. After a long frame the overdue lines follow one per frame.
      next += every;
    }
    if (guard && now >= nextKill) {
      if (ShipManager* ships = ShipManager::Instance()) {
        // Works on a copy, because destroying a ship may take it out of activeShips, and changing
        // the list during the loop would break the iteration.
        std::vector<engine::Ref<NetShip>> live = ships->activeShips;
        for (const auto& entry : live)
          if (NetShip* ship = entry.Get())
            if (SpaceShip* body = ship->spaceShip.Get()) body->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr);
      }
      nextKill += killEvery;
    }
    // Lets the game run one frame between checks. Without it the loop would spin while the match
    // stood still.
    context.RunFrames(1);
  }
  // With a condition, running out of time is a failure. Without one, reaching the end of the time
  // is the normal way to finish.
  if (!until.empty()) {
    if (!Reached(until)) return error = "hud " + a[0] + ": the time ran out before " + until[0], false;
    std::string what;
    for (const std::string& word : until) what += (what.empty() ? "" : " ") + word;
    out << "hud: " << what << " reached at frame " << engine::Time::frameCount() << "\n";
  }
  // The closing line shows the state after the last frame, which the timed lines may have missed.
  // A wait that failed has already returned and does not print it.
  if (LobbyManager::Instance()) PrintSync(out, error);
  return true;
}

// Picks the subcommand by its first word. Each branch returns for itself, and a word that matches
// none reaches the error at the end. Where a branch needs a match, it checks for one and reports
// it through error.
bool HudCommand(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::vector<std::string>& a = line.args;
  std::ostream& out = context.Out();
  if (a[0] == "print") {
    // Each part of the print is optional: without a room, a progress bar or a score counter its
    // line is left out, while "feed:" is printed even when empty.
    if (const engine::NetRoom* room = Network::HasClient() ? Network::Client().CurrentRoom() : nullptr)
      out << "room: " << room->name << "\n";
    out << "feed:";
    if (GameLog* feed = GameLog::GetInstance())
      for (const std::string& text : feed->ShownLines()) out << " [" << text << "]";
    out << "\n";
    if (ProgressIndicator* bar = ProgressIndicator::GetInstance())
      out << "progress: state " << static_cast<int>(bar->State()) << " caption \"" << bar->Caption() << "\"\n";
    for (NetAnimateScores* counter : engine::World::FindObjectsOfType<NetAnimateScores>(false))
      if (engine::Text* label = counter->textScores.Get()) out << "score counter: " << label->plainText() << "\n";
    return true;
  }
  if (a[0] == "sync") return PrintSync(out, error);
  if (a[0] == "music") {
    MusicPlayer* music = MusicPlayer::GetInstance();
    if (!music) return error = "the match has no music", false;
    engine::AudioSource* source = music->activeSource();
    out << "music: layer " << music->selectedLayer() << " song "
        << (music->selectedSong() ? music->selectedSong()->name() : std::string("-")) << " playing "
        << (source && source->isPlaying() ? "yes" : "no") << "\n";
    return true;
  }
  if (a[0] == "watch" || a[0] == "guard") return Watch(a, context, error);
  if (a[0] == "screen") {
    // Where the gates, the enemy ships and the turrets' spots stand on the screen: "screen <kind>
    // <id> X Y" in pixels from the top-left corner, for the ones in front of the camera and on it.
    engine::Camera* camera = engine::Camera::main();
    LobbyManager* hub = LobbyManager::Instance();
    if (!camera || !hub) return error = "hud screen: no camera or no match", false;
    // Placed by the camera that draws last, the one the player sees (the aim view over the wide
    // one): the turrets stand right under it, where the two views differ most.
    const std::vector<engine::Camera*> drawing = engine::Camera::allCameras();
    // The main camera serves here only when no camera is listed as drawing.
    engine::Camera* seen = drawing.empty() ? camera : drawing.back();
    auto show = [&](const char* kind, int id, const engine::Vector3& at) {
      engine::Vector3 p = seen->WorldToScreenPoint(at);
      // Screen points count upward from the bottom edge, the output counts down from the top: on a
      // screen 720 high, a point at 700 is printed as 20.
      float y = static_cast<float>(engine::Screen::height) - p.y;
      // A point behind the camera can still project to coordinates within the screen, so depth is
      // tested as well. The far edges are excluded: at a width of 1280 the last pixel is 1279.
      if (p.z <= 0 || p.x < 0 || y < 0 || p.x >= static_cast<float>(engine::Screen::width) ||
          y >= static_cast<float>(engine::Screen::height))
        return;
      out << "screen " << kind << " " << id << " " << static_cast<int>(p.x) << " " << static_cast<int>(y) << "\n";
    };
    // The id printed for a gate is its index in ListGates, the same order as the gates in the sync
    // line.
    for (size_t i = 0; i < hub->ListGates.size(); ++i)
      if (WarpGate* gate = hub->ListGates[i].Get(); gate && gate->gameObject()->activeSelf())
        show("gate", static_cast<int>(i), gate->transform()->position());
    if (ShipManager* ships = ShipManager::Instance())
      for (const auto& entry : ships->activeShips)
        if (NetShip* ship = entry.Get()) show("ship", ship->shipId, ship->transform()->position());
    for (NetTurret* turret : engine::World::FindObjectsOfType<NetTurret>(false))
      show("turret", turret->spotIndex, turret->transform()->position());
    return true;
  }
  if (a[0] == "hide") {
    // hide on|off: the turrets' models and the enemy ships are not drawn, so a picture without
    // them shows what they add to the view; they go on flying, aiming and firing meanwhile.
    if (a.size() < 2) return error = "hud hide on|off", false;
    // Kept between calls, so that a later command can bring back what this one hid. The references
    // are weak, since a ship may be destroyed in the meantime.
    static std::vector<engine::Ref<engine::Renderer>> hidden;
    // Everything hidden before is shown again first, whatever the argument. A repeated "on"
    // therefore starts afresh and takes in the ships of that moment, and any other word simply
    // restores.
    for (const auto& entry : hidden)
      if (engine::Renderer* renderer = entry.Get()) renderer->SetEnabled(true);
    hidden.clear();
    if (a[1] != "on") return true;
    std::vector<engine::GameObject*> shown;
    for (NetTurret* turret : NetTurret::All())
      if (UpgradeTurret* model = turret->upgradeTurret.Get()) shown.push_back(model->gameObject());
    if (ShipManager* ships = ShipManager::Instance())
      for (const auto& entry : ships->activeShips)
        if (NetShip* ship = entry.Get()) shown.push_back(ship->gameObject());
    for (engine::GameObject* object : shown)
      for (engine::Renderer* renderer : object->GetComponentsInChildren<engine::Renderer>(true))
        if (renderer->enabled()) {
          renderer->SetEnabled(false);
          hidden.push_back(renderer);
        }
    return true;
  }
  if (a[0] == "stupg") {
    // stupg <id>: a station upgrade through the mode's hook, as the upgrade window sends it.
    if (a.size() < 2 || !LobbyManager::ModeSettings) return error = "hud stupg <10|11> (in a match)", false;
    // Only the low byte is passed on, so 266 would arrive as 10.
    LobbyManager::ModeSettings->UpgradeStation(static_cast<uint8_t>(std::atoi(a[1].c_str()) & 0xFF));
    return true;
  }
  if (a[0] == "radio") {
    // radio <sound name|-> [text]: a clip on the radio queue, with a captain's line when a text follows.
    if (a.size() < 2) return error = "hud radio <sound|-> [text]", false;
    // A "-" means no clip, which allows a captain's line without a sound. A name that the library
    // does not know is an error instead, so a typing mistake is not taken for silence.
    std::shared_ptr<engine::AudioClip> clip = a[1] == "-" ? nullptr : engine::SoundLibrary::Get(a[1]);
    if (a[1] != "-" && !clip) return error = "no sound \"" + a[1] + "\"", false;
    // Stays without a value when no words follow, which tells the queue that there is no line, as
    // opposed to an empty one.
    std::optional<std::string> text;
    if (a.size() > 2) {
      std::string joined;
      // The script has split the text into words, so they are joined again with single spaces.
      for (size_t i = 2; i < a.size(); ++i) joined += (i > 2 ? " " : "") + a[i];
      text = joined;
    }
    SoundManager::GetInstance()->PlayQueue(clip, text);
    return true;
  }
  if (a[0] == "progress") {
    // progress show <text id> | hide | value <0..1> | max <n> | state <byte>
    ProgressIndicator* bar = ProgressIndicator::GetInstance();
    if (!bar || a.size() < 2) return error = "hud progress show <id>|hide|value <v>|max <n>|state <byte> (in a match)", false;
    // Read once for show, max and state. Without a number it is 0, so a bare "show" asks for text
    // 0. The value form reads its own fraction and needs the argument: a bare "value" falls
    // through to the usage error.
    int n = a.size() > 2 ? std::atoi(a[2].c_str()) : 0;
    if (a[1] == "show") bar->Show(n);
    else if (a[1] == "hide") bar->Hide();
    else if (a[1] == "value" && a.size() > 2) bar->SetValue(std::strtof(a[2].c_str(), nullptr));
    else if (a[1] == "max") bar->MaxIntValue = n;
    else if (a[1] == "state") bar->SetState(static_cast<uint8_t>(n & 0xFF));
    else return error = "hud progress show|hide|value|max|state", false;
    return true;
  }
  return error = "unknown hud command \"" + a[0] + "\"", false;
}

// The initialiser registers the command when this constant is set up, so no scene has to do it.
// The constant itself carries no information; BuildMatchHud names it only to count as a use.
const bool kCommandsRegistered = [] {
  ScriptRunner::Register("hud", {1, -1, "hud <print|sync|music|watch|guard|screen|hide|stupg|radio|progress> ...", HudCommand});
  return true;
}();

}  // namespace

// Puts the HUD together on a canvas that may already hold windows. Sibling order is drawing order,
// so the parts are built first, then moved beneath what was there, and the info window and the
// menu are added last to lie on top. The sound manager must exist before this is called, since
// BuildRadio writes to it.
void BuildMatchHud(engine::GameObject* canvas, LobbyManager& hub) {
  (void)kCommandsRegistered;
  // The HUD's parts go under the windows (earlier children draw first); the match menu over all.
  const int before = canvas->transform().childCount();
  BuildFeed(canvas);
  BuildRadio(canvas);
  BuildMusic();
  BuildProgress(canvas);
  BuildScore(canvas);
  std::vector<engine::Transform*> hud;
  // The new parts are those from the old child count onward. They are collected before any is
  // moved, because each move shifts the indices of the other children.
  for (int i = before; i < canvas->transform().childCount(); ++i) hud.push_back(canvas->transform().GetChild(i));
  // Each part goes to the very front of the list in turn, so their order is reversed: Feed,
  // Progress, Score end up as Score, Progress, Feed, ahead of the older children. Among the HUD
  // parts, the one built first is drawn last.
  for (engine::Transform* part : hud) part->SetAsFirstSibling();
  BuildInfo(canvas);
  BuildMenu(canvas, hub);
}

}  // namespace spacetd
