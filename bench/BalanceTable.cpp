// The balance table: a plain player plays the game headless and a line is printed per round:
// won or lost, the station's (the ship's) health left, and the game time the round took.
//
//   bench_BalanceTable [--jobs N] [campaign] [survival] [c2] [--rounds N]
//
// The player of the first campaign and of survival lets every turret aim by itself and, between
// rounds, buys the best thing it can afford: a turret for an empty slot (the dearest it can pay),
// a much dearer turret in place of the cheapest one, or else the cheapest level of damage, fire
// rate, heat or the station's hull and repair. A lost campaign round is tried again up to twice.
// Survival is played until the station falls or the round bound is reached. The second campaign
// is played by its turret bots alone, each round from the ship of a new game (the `c2rounds`
// command). Every part runs in a process of its own, with its own data folder and seed 1, so a
// run repeats; up to --jobs parts (3 by default) run at once.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "campaign2/SmartBot.h"
#include "core/Station.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "enemies/SpaceShip.h"
#include "host/Host.h"
#include "host/ScriptRunner.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/storage/Resources.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "rounds/AttributeUI.h"
#include "rounds/DifficultProfile.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/PlayerController.h"
#include "rounds/ShopWindow.h"
#include "rounds/UpgradeWindow.h"
#include "rounds/WaveSpawner.h"
#include "scenes/SceneTable.h"

namespace {

using namespace spacetd;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kRoundLimit = 900;  // game seconds before a round counts as stuck

class Player : public ScriptContext {
 public:
  void RunFrames(int count) override {
    for (int i = 0; i < count; ++i) engine::World::Frame(kFrame);
  }
  void RunSeconds(double seconds) override { RunFrames(static_cast<int>(seconds / kFrame + 0.5)); }
  std::ostream& Out() override { return said; }

  /// Runs script lines; a line that fails stops the part with its message.
  bool Do(const std::string& lines) {
    ScriptRunner runner;
    std::string error;
    if (!runner.LoadText(lines, "balance", error) || !runner.Run(*this, error)) {
      std::cerr << "balance: " << error << "\n";
      return false;
    }
    return true;
  }
  static bool Shown(const std::string& path) {
    engine::GameObject* widget = engine::UIPath::Find(path, true);
    return widget && widget->activeInHierarchy();
  }
  std::ostringstream said;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

float StationHealth() {
  PlayerController* hub = PlayerController::instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  return station && station->MaxHealth() > 0 ? station->CurrentHealth() / station->MaxHealth() : 0.0f;
}

float Reach(UpgradeTurret& turret);

// Every mounted turret aims and fires by itself (the scripts' `auto on`) and, while it has no
// target, looks around: an automatic turret only takes targets within its pitch arc of where its
// barrel points, so one left facing an empty sky would wait there while enemies pass behind it.
void AutoAim(Player& player) {
  player.Do("auto on\n");
  for (const auto& slot : PlayerController::turretArray)
    if (UpgradeTurret* turret = slot.Get())
      if (ZTurretSystem* tracking = turret->TurretSystem()) {
        tracking->idleRotation.isActive = true;
        tracking->idleRotation.minIdleDelay = 0.5f;
        tracking->idleRotation.maxIdleDelay = 1.5f;
        // A target is taken only within the reach of the turret's shots.
        if (float reach = Reach(*turret); reach > 0) {
          tracking->maxAttackDist = reach;
          tracking->init();
        }
      }
}

// How far the turret's shots go. (Read off the component: `Weapon()` initialises the turret, and a
// shop template initialised so would hand its own parts to every copy bought from it.)
float Reach(UpgradeTurret& turret) { return SmartBot::WeaponReach(turret.GetComponent<ZWeapon>()); }

// What the plain player makes of a turret: its damage per second at the top level, counted at the
// share of the enemies' firing distance its shots reach (a shotgun that reaches half of it counts
// half).
constexpr float kEnemyRange = 150;
float Worth(UpgradeTurret& turret) { return turret.GetTurretMaxDPS() * std::min(1.0f, Reach(turret) / kEnemyRange); }

// The turrets drop a target that has taken no damage for a few seconds (a shielded boss, a ship
// out of the shots' reach), as a player stops firing at what does not get hurt. Called every half
// second of a round.
class Retargeting {
 public:
  void Step() {
    const double now = engine::Time::time();
    for (size_t i = 0; i < kept_.size(); ++i) {
      UpgradeTurret* turret = PlayerController::turretArray[i].Get();
      ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr;
      engine::GameObject* target = tracking ? tracking->target.Get() : nullptr;
      ZHealth* health = target ? target->GetComponent<ZHealth>() : nullptr;
      Kept& kept = kept_[i];
      if (!health) {
        kept = {};
        continue;
      }
      if (target != kept.target || health->CurrentHealth() < kept.health) {
        kept = {target, health->CurrentHealth(), now};
      } else if (now - kept.since > kUnhurtSeconds) {
        tracking->target = nullptr;
        kept = {};
      }
    }
  }

 private:
  static constexpr double kUnhurtSeconds = 4;
  struct Kept {
    engine::GameObject* target = nullptr;
    float health = 0;
    double since = 0;
  };
  std::array<Kept, PlayerController::kSlotCount> kept_{};
};

// [SECTION] The shopping between rounds

const char* const kSlotSwitch[] = {"Left", "Middle", "Right"};
// The levels a plain player buys: damage, damage per second, fire rate and the heat figures.
const int kUsefulUpgrades[] = {1, 2, 6, 7, 9};

bool Affords(const UpgradeAttr& attr) {
  return attr.isEnabled && !attr.HasMaxLevel() && attr.UpgradeCost() <= PlayerController::Credits &&
         attr.UpgradeCrystals() <= PlayerController::Crystals;
}

// Buys a turret from the shop window into a slot, as a player taps it.
bool BuyTurret(Player& player, UpgradeTurret& turret, int slot) {
  int before = PlayerController::Credits;
  std::string lines = "tap Hud/Buttons2/Shop\ntap " + Quoted("Hud/Shop/List/Viewport/Content/" + turret.gameObject()->name) +
                      "\ntap Hud/Shop/Details/Buy\ntap Hud/Shop/Popup/Position/Slot" + std::to_string(slot + 1) +
                      "\ntapif Hud/Shop/Popup/Replace/Yes\ntap Hud/Shop/Close\n";
  return player.Do(lines) && PlayerController::Credits < before;
}

// Buys one level from the upgrade window: the slot's (or the station's) row with that upgrade id.
// True when the level went up (a level may cost nothing: the free turret's levels are free).
bool BuyLevel(Player& player, int slot, int upgradeId) {
  const UpgradeAttr* attr = nullptr;
  if (slot < 0) {
    Station* station = PlayerController::instance() ? PlayerController::instance()->station.Get() : nullptr;
    if (station) attr = upgradeId == Station::kHullUpgradeId ? &station->hull : &station->repair;
  } else if (UpgradeTurret* mounted = PlayerController::turretArray[static_cast<size_t>(slot)].Get()) {
    attr = mounted->Attribute(upgradeId);
  }
  if (!attr) return false;
  const int before = attr->GetLevel();
  const char* page = slot < 0 ? "Station" : kSlotSwitch[slot];
  if (!player.Do(std::string("tap Hud/Buttons2/Upgrade\ntap Hud/Upgrade/Switch/") + page + "\n")) return false;
  std::string row;
  for (AttributeUI* shown : engine::World::FindObjectsOfType<AttributeUI>())
    if (shown->index == upgradeId && shown->gameObject()->activeInHierarchy() && shown->buttonUpgrade.Get())
      row = shown->buttonUpgrade->gameObject()->Path();
  bool ok = !row.empty() && player.Do("tap " + Quoted(row) + "\n");
  player.Do("tap Hud/Upgrade/Close\n");
  return ok && attr->GetLevel() > before;
}

// Spends the credits until nothing is affordable: the strongest turret it can pay (by its damage per
// second at the top level) for an empty slot, else the cheapest useful level on a mounted turret or
// the station; once no level can be paid (the crystals run short or all is at the top), a turret
// much stronger at the top than the weakest mounted one takes that one's slot.
void Shop(Player& player) {
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  PlayerController* hub = PlayerController::instance();
  if (!catalogue || !hub) return;
  for (int purchase = 0; purchase < 300; ++purchase) {
    UpgradeTurret* best = nullptr;
    for (const auto& entry : catalogue->turretList) {
      UpgradeTurret* turret = entry.Get();
      if (!turret || !ShopWindow::IsUnlocked(*turret) || !turret->CanBuy()) continue;
      if (!best || Worth(*turret) > Worth(*best) || (Worth(*turret) == Worth(*best) && turret->credits > best->credits))
        best = turret;
    }
    int emptySlot = -1, weakestSlot = -1;
    for (int i = 0; i < PlayerController::kSlotCount; ++i) {
      UpgradeTurret* mounted = PlayerController::turretArray[static_cast<size_t>(i)].Get();
      if (!mounted) {
        if (emptySlot < 0) emptySlot = i;
      } else if (weakestSlot < 0 || Worth(*mounted) < Worth(*PlayerController::turretArray[static_cast<size_t>(weakestSlot)])) {
        weakestSlot = i;
      }
    }
    if (best && emptySlot >= 0 && BuyTurret(player, *best, emptySlot)) continue;
    // The cheapest useful level on a mounted turret or the station.
    int slot = -2, id = -1, cost = 0;
    for (int i = 0; i < PlayerController::kSlotCount; ++i) {
      UpgradeTurret* mounted = PlayerController::turretArray[static_cast<size_t>(i)].Get();
      if (!mounted) continue;
      for (int upgrade : kUsefulUpgrades) {
        const UpgradeAttr* attr = mounted->Attribute(upgrade);
        if (attr && Affords(*attr) && (id < 0 || attr->UpgradeCost() < cost)) slot = i, id = upgrade, cost = attr->UpgradeCost();
      }
    }
    if (Station* station = hub->station.Get()) {
      if (Affords(station->hull) && (id < 0 || station->hull.UpgradeCost() < cost))
        slot = -1, id = Station::kHullUpgradeId, cost = station->hull.UpgradeCost();
      if (Affords(station->repair) && (id < 0 || station->repair.UpgradeCost() < cost))
        slot = -1, id = Station::kRepairUpgradeId, cost = station->repair.UpgradeCost();
    }
    if (id >= 0 && BuyLevel(player, slot, id)) continue;
    UpgradeTurret* weakest = weakestSlot >= 0 ? PlayerController::turretArray[static_cast<size_t>(weakestSlot)].Get() : nullptr;
    if (best && weakest && Worth(*best) > 1.3f * Worth(*weakest) &&
        BuyTurret(player, *best, weakestSlot))
      continue;
    break;
  }
  AutoAim(player);
}

// [SECTION] The parts of the table

// The mounted turrets with their bought levels, and the station's: "Scattergun+4 Ladybug+2 station+1".
std::string Loadout() {
  std::ostringstream said;
  for (const auto& slot : PlayerController::turretArray)
    if (UpgradeTurret* turret = slot.Get()) said << turret->gameObject()->name << "+" << turret->TotalUpgrades() << " ";
  PlayerController* hub = PlayerController::instance();
  if (Station* station = hub ? hub->station.Get() : nullptr)
    said << "station+" << station->hull.GetLevel() + station->repair.GetLevel();
  return said.str();
}

// One line of the table: the health left when the round ended and the lowest it fell to in it.
void Row(const std::string& what, bool won, float health, float lowest, double seconds, const std::string& more = "") {
  std::printf("%-30s %-4s station %5.1f%% (lowest %5.1f%%) %6.1f s%s\n", what.c_str(), won ? "won" : "LOST",
              health * 100.0f, lowest * 100.0f, seconds, more.c_str());
  std::fflush(stdout);
}

// The enemies still in space when a round is lost, with the nearest one's distance from the
// station: "Cruiser x2 (212) Fighter x3 (40)".
std::string Survivors() {
  std::map<std::string, std::pair<int, float>> count;
  PlayerController* hub = PlayerController::instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  for (SpaceShip* ship : engine::World::FindObjectsOfType<SpaceShip>())
    if (ship->gameObject()->activeInHierarchy() && ship->CurrentHealth() > 0) {
      std::string name = ship->gameObject()->name;
      if (size_t clone = name.find(" ("); clone != std::string::npos) name.resize(clone);
      float distance = station ? engine::Vec3::Magnitude(ship->transform()->position() - station->transform()->position()) : 0;
      auto [entry, fresh] = count.try_emplace(name, 0, distance);
      ++entry->second.first;
      entry->second.second = std::min(entry->second.second, distance);
    }
  std::ostringstream said;
  for (const auto& [name, n] : count) said << " " << name << " x" << n.first << " (" << std::lround(n.second) << ")";
  return count.empty() ? "" : ", left in space:" + said.str();
}

// The shop's turrets: price, the damage per second from level 0 to the top, and the unlock.
void Catalogue() {
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  if (!catalogue) return;
  std::printf("turrets in the shop (credits/crystals, damage per second at level 0 and at the top)\n");
  for (const auto& entry : catalogue->turretList)
    if (UpgradeTurret* turret = entry.Get())
      std::printf("  %-14s %5d/%-3d  dps %6.1f - %6.1f  reach %4.0f%s\n", turret->gameObject()->name.c_str(), turret->credits,
                  turret->crystals, turret->GetTurretDPS(), turret->GetTurretMaxDPS(), Reach(*turret),
                  ShopWindow::IsUnlocked(*turret) ? "" : "  (locked)");
}

void CloseMessages(Player& player) { player.Do("tapif Hud/Transition/Close\ntapif Hud/NewItems/Close\n"); }

int Campaign() {
  Player player;
  if (!engine::SceneManager::LoadScene(kBattleSceneIndex)) return 1;
  player.RunFrames(2);
  CloseMessages(player);
  int tries = 0;
  Catalogue();
  std::printf("first campaign (turrets aiming by themselves, shopping between rounds)\n");
  while (true) {
    // The catalogue lives with the scene, and Try again loads the scene anew.
    LevelLibrary* library = LevelLibrary::Instance();
    if (!library || WaveSpawner::levelIndex >= library->Count()) break;
    int level = WaveSpawner::levelIndex, round = WaveSpawner::roundIndex;
    LevelProfile* profile = library->GetLevel(level);
    Shop(player);
    const std::string loadout = Loadout();
    int credits = PlayerController::Credits;
    if (!player.Do("tap Hud/Start\n")) return 1;
    AutoAim(player);
    double start = engine::Time::time();
    bool won = false, lost = false;
    float lowest = 1, left = 1;
    Retargeting retargeting;
    while (!won && !lost && engine::Time::time() - start < kRoundLimit) {
      player.RunSeconds(0.5);
      retargeting.Step();
      CloseMessages(player);
      left = StationHealth();
      lowest = std::min(lowest, left);
      won = Player::Shown("Hud/Results");
      lost = Player::Shown("Hud/Defeat");
    }
    double seconds = engine::Time::time() - start;
    std::ostringstream what;
    what << "level " << level + 1 << " round " << round + 1 << " (" << (profile ? profile->name : "?") << ")";
    if (!won && !lost) {
      std::printf("%s still running after %.0f s%s\n", what.str().c_str(), kRoundLimit, Survivors().c_str());
      return 1;
    }
    std::ostringstream more;
    more << "  credits " << credits << " -> ";
    if (won) {
      player.RunSeconds(3);
      player.Do("tap Hud/Results/Collect\n");
      player.RunSeconds(1);
      more << PlayerController::Credits << ", crystals " << PlayerController::Crystals << ", " << loadout;
      Row(what.str(), true, left, lowest, seconds, more.str());
      CloseMessages(player);
      player.RunSeconds(3);
      CloseMessages(player);
      tries = 0;
      continue;
    }
    more << PlayerController::Credits << ", crystals " << PlayerController::Crystals << ", " << loadout << Survivors();
    Row(what.str(), false, 0, 0, seconds, more.str());
    if (++tries > 2) {
      std::printf("the player gives up at level %d round %d\n", level + 1, round + 1);
      return 0;
    }
    player.RunSeconds(2);
    player.Do("tap Hud/Defeat/TryAgain\nwait 10\n");
    CloseMessages(player);
  }
  return 0;
}

int Survival(int difficulty, int maxRounds) {
  Player player;
  if (!player.Do("difficulty " + std::to_string(difficulty) + "\n")) return 1;
  if (!engine::SceneManager::LoadScene(kBattleSceneIndex)) return 1;
  player.RunFrames(3);
  const std::string name = DynamicSpawner::Profile() ? DynamicSpawner::Profile()->name : "?";
  std::printf("survival, %s (turrets aiming by themselves, shopping between rounds)\n", name.c_str());
  Shop(player);
  if (!player.Do("tap Hud/StartSurvive\n")) return 1;
  AutoAim(player);
  double roundStart = engine::Time::time();
  size_t seen = 0;
  float lowest = 1;
  Retargeting retargeting;
  while (true) {
    player.RunSeconds(0.5);
    retargeting.Step();
    lowest = std::min(lowest, StationHealth());
    DynamicSpawner* spawner = DynamicSpawner::Instance();
    if (Player::Shown("Hud/Defeat")) {
      std::ostringstream what;
      what << name << " round " << seen + 1;
      Row(what.str(), false, 0, 0, engine::Time::time() - roundStart, "  " + Loadout() + Survivors());
      return 0;
    }
    if (!spawner) return 1;
    while (spawner->history.size() > seen) {
      const DynamicSpawner::RoundRecord& record = spawner->history[seen++];
      std::ostringstream what, more;
      what << name << " round " << record.round + 1;
      more << std::fixed << std::setprecision(2) << "  " << record.ships << " ships, hp x" << record.hpMultiplier
           << ", difficult " << record.difficult;
      Row(what.str(), true, record.health, std::min(lowest, record.health), engine::Time::time() - roundStart, more.str());
      roundStart = engine::Time::time();
      lowest = record.health;
      if (static_cast<int>(seen) >= maxRounds) {
        std::printf("%s: the station still holds after %d rounds\n", name.c_str(), maxRounds);
        return 0;
      }
      Shop(player);
    }
    if (engine::Time::time() - roundStart > kRoundLimit) {
      std::printf("%s round %zu still running after %.0f s\n", name.c_str(), seen + 1, kRoundLimit);
      return 1;
    }
  }
}

int SecondCampaign(int chapter) {
  Player player;
  if (!engine::SceneManager::LoadScene(kCampaign2SceneIndex)) return 1;
  player.RunFrames(3);
  const bool played = player.Do("c2rounds " + std::to_string(chapter) + " 0 last 900\n");
  std::printf("second campaign, chapter %d (its turret bots alone, each round from a new game's ship)\n", chapter + 1);
  std::printf("%s", player.said.str().c_str());
  return played ? 0 : 1;
}

// [SECTION] One process per part

struct Part {
  std::string name;
  int arg = 0;
};

int RunPart(const Part& part, int maxRounds) {
  char folder[] = "/tmp/spacetd-balance-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  HostOptions options;
  options.headless = true;
  options.dataDir = folder;
  options.seed = 1;
  Host::Boot(options);
  engine::Application::SetSystemLanguage(engine::ESystemLanguage::English);
  RegisterScenes();
  int code = part.name == "campaign" ? Campaign()
             : part.name == "survival" ? Survival(part.arg, maxRounds)
                                       : SecondCampaign(part.arg);
  std::fflush(stdout);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  int jobs = 3, maxRounds = 12;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--jobs" || arg == "--rounds") && i + 1 < argc)
      (arg == "--jobs" ? jobs : maxRounds) = std::max(1, std::atoi(argv[++i]));
    else if (arg == "campaign" || arg == "survival" || arg == "c2")
      wanted.push_back(arg);
    else {
      std::cerr << "usage: bench_BalanceTable [--jobs N] [--rounds N] [campaign] [survival] [c2]\n";
      return 2;
    }
  }
  if (wanted.empty()) wanted = {"campaign", "survival", "c2"};
  std::vector<Part> parts;
  for (const std::string& name : wanted) {
    if (name == "campaign") parts.push_back({"campaign", 0});
    if (name == "survival")
      for (int difficulty = 1; difficulty <= 3; ++difficulty) parts.push_back({"survival", difficulty});
    if (name == "c2")
      for (int chapter = 0; chapter < 3; ++chapter) parts.push_back({"c2", chapter});
  }
  // Each part writes to a file of its own; the files are printed in order when all are done.
  std::vector<std::string> outputs;
  std::vector<pid_t> running;
  int failed = 0;
  auto reap = [&] {
    int status = 0;
    pid_t done = wait(&status);
    running.erase(std::remove(running.begin(), running.end(), done), running.end());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  };
  auto started = std::chrono::steady_clock::now();
  for (const Part& part : parts) {
    while (static_cast<int>(running.size()) >= jobs) reap();
    std::string output = std::filesystem::temp_directory_path() / ("spacetd-balance-" + std::to_string(getpid()) + "-" +
                                                                    std::to_string(outputs.size()) + ".txt");
    outputs.push_back(output);
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      if (!std::freopen(output.c_str(), "w", stdout)) _exit(1);
      _exit(RunPart(part, maxRounds));
    }
    if (child < 0) return 1;
    running.push_back(child);
  }
  while (!running.empty()) reap();
  for (const std::string& output : outputs) {
    std::FILE* file = std::fopen(output.c_str(), "r");
    if (!file) continue;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) std::fwrite(buffer, 1, read, stdout);
    std::fclose(file);
    std::remove(output.c_str());
    std::printf("\n");
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%zu parts in %.0f s of wall time%s\n", parts.size(), wall, failed ? ", some failed" : "");
  return failed ? 1 : 0;
}
