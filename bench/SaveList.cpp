// Cost of writing and reading "saves.bin" and the second campaign's "saves2.bin", two hundred saves
// each, beside Mono's BinaryFormatter on the same lists in the same run. Mono reads the files we
// write, so both sides time identical data.
//   bench_SaveList                    our cases (Google Benchmark), then the comparison
//   bench_SaveList --benchmark_filter=NONE   the comparison only
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/CampaignStateList.h"
#include "frontend/SaveGraphReader.h"
#include "frontend/SaveGraphWriter.h"
#include "frontend/SaveSamples.h"
#include "platform/serial/NrbfReader.h"

namespace {

using namespace spacetd;
namespace fs = std::filesystem;

// Size of both generated lists. CompareFile also prints it as the save count, so the two lists
// must keep the same length.
constexpr int kSaveCount = 200;
// What the comparison asks of our codec against BinaryFormatter, per direction.
constexpr double kWantedWriteSpeedUp = 20.0;
constexpr double kWantedReadSpeedUp = 8.0;

// [SECTION] The save list

// A small generator of our own, so the list is the same on every machine.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  // Returns 0 to bound - 1, so bound must be positive. The state wraps modulo 2^32, where the low
  // bits of such a generator repeat quickly, so the lowest eight are dropped. From seed 17 the
  // state becomes 1042201148, shifted 4071098, and Below(100) gives 98.
  int Below(int bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(bound));
  }
  // Below(100) gives 0 to 99, so 0 percent never succeeds and 100 always does. A draw is used up
  // either way.
  bool Chance(int percent) { return Below(100) < percent; }
  // Steps of 1/65536 from 0 up to 65535/65536. A float holds each of them exactly, and 1.0 is
  // never returned.
  float Fraction() { return static_cast<float>(Below(1 << 16)) / 65536.0f; }
  template <class T, size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<size_t>(Below(static_cast<int>(N)))];
  }

 private:
  // Every draw advances this one state, so adding or removing a draw changes the values drawn
  // after it from the same Dice.
  uint32_t state_;
};

// The name tables mix Latin and Cyrillic, so the codecs also meet strings whose UTF-8 length
// differs from their letter count: "Зевс" has four letters and eight bytes.
constexpr std::array<const char*, 8> kTurretNames{"Hydra", "Зевс",    "MAC",  "Ladybug",
                                                  "Tesla", "Railgun", "Гром", "Spike"};
constexpr std::array<const char*, 5> kSkinNames{"Gold", "Золото", "Camo", "Неон", "Carbon"};
constexpr std::array<const char*, 6> kNickNames{"Пилот", "Nova", "Капитан Ёж", "Ace", "Штурман", "Vega"};
constexpr std::array<const char*, 6> kTaskNames{"KillFighters", "KillBombers", "KillCarriers", "KillBosses",
                                                "SurviveRounds", "UpgradeTurrets"};
constexpr std::array<const char*, 4> kSaveNames{"Моё сохранение ", "Save ", "Перед боссом ", "Attempt "};

// Pads 0 to 99 to two digits for the date strings: 7 gives "07", 12 gives "12".
std::string Two(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The palette needs at least three entries, since colours are picked with Below(3). The turret
// gets the palette's own pointers, not new colour records, and this is what makes turrets of one
// save share them.
TurretStatePtr RandomTurret(Dice& dice, const std::vector<SerializableColorPtr>& palette, int slot) {
  NullableString skin;
  if (dice.Chance(60)) skin = dice.Pick(kSkinNames);
  // A skin colour is drawn only when there is a skin, while the emission colour below is drawn
  // independently and may be set on a turret without a skin.
  SerializableColorPtr skinColor = skin ? palette[static_cast<size_t>(dice.Below(3))] : nullptr;
  SerializableColorPtr emission = dice.Chance(50) ? palette[static_cast<size_t>(dice.Below(3))] : nullptr;
  TurretStatePtr turret = test::MakeTurret(dice.Pick(kTurretNames), 0, skin, skinColor, emission, slot);
  std::array<int, TurretState::kLevelCount> levels{};
  // The + 1 makes kMaxPackedLevel itself a possible level, so the whole packed range is covered.
  for (int& level : levels) level = dice.Below(TurretState::kMaxPackedLevel + 1);
  turret->SetLevels(levels);
  return turret;
}

// One save: a first-campaign game (best rounds per level) or a survival autosave (spawner data),
// with its slots, its inventory (mounted turrets are their own records with the slot), tags and
// tasks. Three colour records serve all the save's turrets, as skins share them in the game.
PlayerStatePtr RandomSave(int index) {
  // Each save has its own generator, seeded from its index alone (0 gives 17, 1 gives 7936), so a
  // save does not depend on how many draws the saves before it made.
  Dice dice(static_cast<uint32_t>(index) * 7919u + 17u);
  // Indices 3, 7, 11 and so on are survival games, 50 of the 200.
  bool survival = index % 4 == 3;
  auto s = std::make_shared<PlayerState>();
  // A survival save is an autosave without a draw, as || stops early. Index 0 is not survival; its
  // first draw is 98, not below 30, so it becomes a manual save.
  s->autoSave = survival || dice.Chance(30);
  s->roundFinished = s->autoSave && dice.Chance(50);
  if (s->autoSave) {
    s->name = s->roundFinished ? "After finish" : "Before start";
  } else {
    s->name = dice.Pick(kSaveNames) + std::to_string(index);
  }
  s->nickName = dice.Pick(kNickNames);
  // The day stays within 1 to 28, which is valid in every month. Index 30 gives month 1 + 6 and
  // day 1 + 2, so "2024-07-03".
  s->dateTime = "2024-" + Two(1 + index % 12) + "-" + Two(1 + index % 28) + " " + Two(dice.Below(24)) + ":" +
                Two(dice.Below(60)) + ":" + Two(dice.Below(60));
  s->credits = dice.Below(50000);
  s->crystals = dice.Below(500);
  s->scores = dice.Below(2000000);
  s->level = dice.Below(8);
  s->round = dice.Below(10);
  s->firstVersion = "1." + std::to_string(dice.Below(3));
  s->currentVersion = "1.3";
  s->maxHealth = 500 + dice.Below(2000);
  // Equal to the current level or one above it. The campaign branch below writes one record for
  // each level up to and including this one.
  s->maxLevel = s->level + dice.Below(2);
  s->maxRound = dice.Below(10);
  s->turretIndex = dice.Below(6);
  s->lvlStationHull = dice.Below(10);
  s->lvlStationRegen = dice.Below(10);

  // One event tag, then 6 to 19 more that alternate between turret and skin tags. The picks are
  // independent, so the same tag can occur twice.
  std::vector<NullableString> tags{"event_Начало"};
  int tagCount = 6 + dice.Below(14);
  for (int i = 0; i < tagCount; ++i) {
    tags.push_back(i % 2 == 0 ? "turret_" + std::string(dice.Pick(kTurretNames))
                              : "skin_" + std::string(dice.Pick(kSkinNames)));
  }
  s->notifier = test::MakeNotifier(tags);

  std::vector<SerializableColorPtr> palette;
  for (int i = 0; i < 3; ++i) {
    palette.push_back(test::MakeColor(dice.Fraction(), dice.Fraction(), dice.Fraction(), 1.0f));
  }

  std::vector<TurretStatePtr> slots;
  std::vector<TurretStatePtr> inventory;
  for (int slot = 0; slot < 6; ++slot) {
    if (dice.Chance(25)) {
      // An unused slot holds a default TurretState rather than null, so the slot list has six
      // entries in every save.
      slots.push_back(std::make_shared<TurretState>());
      continue;
    }
    TurretStatePtr mounted = RandomTurret(dice, palette, 0);
    slots.push_back(mounted);
    // The inventory record must be a copy: setting slotId on the mounted object itself would also
    // change the one in the slot list.
    TurretStatePtr owned = mounted->GetCopy();
    // Inventory slots count from 1, as the spare turrets below are made with slot 0.
    owned->slotId = slot + 1;
    inventory.push_back(owned);
  }
  int spare = 2 + dice.Below(8);
  for (int i = 0; i < spare; ++i) inventory.push_back(RandomTurret(dice, palette, 0));
  s->listTurrets = slots;
  s->inventory = inventory;

  // A save gets either spawner data or campaign levels. The field of the other kind keeps its
  // default value.
  if (survival) {
    // Entries of a braced list are evaluated left to right, so these draws have a fixed order. The
    // fourth entry repeats the save's own round.
    auto d = std::make_shared<DynSpawnerData>();
    *d = DynSpawnerData{dice.Below(4),         dice.Fraction() * 20,  dice.Fraction() * 500, s->round,
                        dice.Fraction() * 40,  1.0f + dice.Fraction(), dice.Fraction(),      dice.Fraction() * 20,
                        1.0f + dice.Fraction(), dice.Fraction() * 4,   1.0f + dice.Fraction()};
    s->dynSpawner = d;
  } else {
    std::vector<CampaignStatePtr> levels;
    for (int level = 0; level <= s->maxLevel; ++level) {
      auto c = std::make_shared<CampaignState>();
      c->level = level;
      c->transitionStarted = level < s->maxLevel;
      c->transitionFinished = level < s->maxLevel;
      // Levels below the highest have all ten rounds, the highest only maxRound of them, which may
      // be 0 and leave its score list empty. With maxLevel 3 and maxRound 4 the save holds 10 + 10
      // + 10 + 4 = 34 round scores.
      int rounds = level < s->maxLevel ? 10 : s->maxRound;
      for (int round = 0; round < rounds; ++round) {
        c->listScores->push_back(RoundScores::Create(round, dice.Below(20000), dice.Below(200), dice.Fraction(),
                                                     20.0f + dice.Fraction() * 100.0f));
      }
      levels.push_back(c);
    }
    s->campaignStates = levels;
  }

  std::vector<TaskStatePtr> tasks;
  int taskCount = 2 + dice.Below(5);
  for (int i = 0; i < taskCount; ++i) {
    // The total is 50 to 549, never 0, so Below(total) is valid and the value drawn with it stays
    // under the total.
    int total = 50 + dice.Below(500);
    tasks.push_back(std::make_shared<TaskState>(dice.Pick(kTaskNames), dice.Below(5), dice.Below(total), total));
  }
  s->tasks = tasks;
  return s;
}

PlayerStateList SaveList() {
  PlayerStateList list;
  for (int i = 0; i < kSaveCount; ++i) list.stateList.push_back(RandomSave(i));
  return list;
}

// One second-campaign save: the ship of three to five modules with their turrets and priorities,
// the inventory, the power split and the director's factors; three colours per save, shared by
// the ship's paint and the turrets' skins.
tavro::CampaignStatePtr RandomSave2(int index) {
  Dice dice(static_cast<uint32_t>(index) * 104729u + 3u);
  auto s = std::make_shared<tavro::CampaignState>();
  s->autoSave = dice.Chance(70);
  s->roundFinished = s->autoSave && dice.Chance(50);
  // Only a manual save draws a name and appends its index; autosaves use one of the two fixed
  // names.
  s->name = s->autoSave ? (s->roundFinished ? "After finish" : "Before start") : dice.Pick(kSaveNames) + std::to_string(index);
  s->nickName = dice.Pick(kNickNames);
  s->dateTime = "2026-" + Two(1 + index % 12) + "-" + Two(1 + index % 28) + " " + Two(dice.Below(24)) + ":" +
                Two(dice.Below(60)) + ":" + Two(dice.Below(60));
  s->credits = dice.Below(90000);
  s->crystals = dice.Below(20000);
  s->scores = dice.Below(2000000);
  s->level = dice.Below(4);
  s->round = dice.Below(20);
  s->firstVersion = "2.0";
  s->currentVersion = "2." + std::to_string(dice.Below(3));
  // The stats are filled in without being created here, so the CampaignState constructor has to
  // supply the object.
  s->stats->nickName = s->nickName;
  s->stats->shots = dice.Below(100000);
  s->stats->ammoHits = dice.Below(50000);
  s->stats->kills = dice.Below(5000);
  s->stats->damageDealt = dice.Fraction() * 1e6f;
  std::vector<SerializableColorPtr> palette;
  for (int i = 0; i < 3; ++i) palette.push_back(test::MakeColor(dice.Fraction(), dice.Fraction(), dice.Fraction(), 1));
  // Captures by reference, so each call draws from this save's Dice and takes colours from its
  // palette. The palette must be filled before the first call.
  auto turret = [&]() {
    auto t = std::make_shared<TurretState2>();
    TurretStatePtr base = RandomTurret(dice, palette, 0);
    // Copies only the TurretState part from the base turret. The fields TurretState2 adds keep
    // their defaults until they are set below.
    static_cast<TurretState&>(*t) = *base;
    t->isEnabled = true;
    // Only the length of seven matters here, as the loop below replaces each entry with a draw
    // from 0 to 7, repeats included.
    t->priorities = std::vector<int>{7, 6, 5, 4, 3, 2, 1};
    for (int& p : *t->priorities) p = dice.Below(8);
    return t;
  };
  std::vector<TurretState2Ptr> inventory;
  int spare = dice.Below(8);
  for (int i = 0; i < spare; ++i) inventory.push_back(turret());
  s->inventory = inventory;
  s->PowerState = std::make_shared<tavro::PowerState>(tavro::PowerState{dice.Fraction(), dice.Fraction(), dice.Fraction(), 0});
  s->SpawnerState = std::make_shared<tavro::SpawnerState>(tavro::SpawnerState{1 + dice.Fraction(), 1 + dice.Fraction(), dice.Below(6)});
  auto ship = std::make_shared<tavro::ModulesState>();
  // Gives 5 to 8, so the three to five modules made below never exceed the ship's own maximum.
  ship->maxModules = 5 + dice.Below(4);
  ship->mainColor = palette[0];
  ship->secondaryColor = palette[1];
  std::vector<std::shared_ptr<tavro::ModuleState>> modules;
  int count = 3 + dice.Below(3);
  for (int m = 0; m < count; ++m) {
    auto module = std::make_shared<tavro::ModuleState>();
    // The first module is the bow, the last the engine and those between are holds: four modules
    // give Bow, Hold, Hold, Engine, each with a number from 1 to 3.
    module->name = (m == 0 ? "Bow" : m == count - 1 ? "Engine" : "Hold") + std::to_string(1 + dice.Below(3));
    module->isDamaged = dice.Chance(10);
    // A damaged module has health 0; the others get a value from 0 to just under 1000.
    module->health = module->isDamaged ? 0 : 1000 * dice.Fraction();
    module->hullLevel = dice.Below(11);
    std::vector<TurretState2Ptr> spots;
    int spotCount = 1 + dice.Below(3);
    // About one spot in five holds a default turret, again an object rather than null. The others
    // take a full random one.
    for (int k = 0; k < spotCount; ++k) spots.push_back(dice.Chance(20) ? std::make_shared<TurretState2>() : turret());
    module->listTurrets = spots;
    modules.push_back(module);
  }
  ship->modules = modules;
  s->modulesState = ship;
  return s;
}

tavro::CampaignStateList SaveList2() {
  tavro::CampaignStateList list;
  for (int i = 0; i < kSaveCount; ++i) list.statesList.push_back(RandomSave2(i));
  return list;
}

// [SECTION] Our codec, as PlayerStateList writes and reads the file

std::vector<uint8_t> Encode(const PlayerStateList& list) { return SaveGraphWriter::Write(list); }

PlayerStateList Decode(std::span<const uint8_t> bytes) { return PlayerStateList::Parse(bytes); }

// Built on the first call and kept until the program ends. The benchmarks and Compare share it, so
// they all work on the same list, and callers fetch it before their timed loop to keep the
// generation out of the times.
const PlayerStateList& Saves() {
  static const PlayerStateList list = SaveList();
  return list;
}

// Calls Saves() itself, so either function may be called first.
const std::vector<uint8_t>& SaveBytes() {
  static const std::vector<uint8_t> bytes = Encode(Saves());
  return bytes;
}

void BM_WriteSaveList(benchmark::State& state) {
  const PlayerStateList& list = Saves();
  for (auto _ : state) {
    // The result is freed at the end of each iteration, so allocating and releasing the buffer
    // count as part of writing.
    std::vector<uint8_t> bytes = Encode(list);
    benchmark::DoNotOptimize(bytes.data());
  }
  // Throughput is measured in file bytes. If SaveBytes() still has to encode the list, it does so
  // here, after the timed loop.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SaveBytes().size()));
}
BENCHMARK(BM_WriteSaveList)->Unit(benchmark::kMicrosecond);

void BM_ReadSaveList(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = SaveBytes();
  for (auto _ : state) {
    // Destroying the decoded list at the end of the iteration is timed as well.
    PlayerStateList list = Decode(bytes);
    benchmark::DoNotOptimize(list.stateList.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSaveList)->Unit(benchmark::kMicrosecond);

// The general path the streaming reader stands in for: the object graph, then the records from it.
void BM_ReadSaveListThroughGraph(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = SaveBytes();
  for (auto _ : state) {
    // A fresh reader for each iteration, so no state carries over and its setup and teardown are
    // part of the cost.
    engine::NrbfReader reader;
    std::optional<engine::NrbfValue> root = reader.Read(bytes);
    PlayerStateList list = SaveGraphReader().List(*root);
    benchmark::DoNotOptimize(list.stateList.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSaveListThroughGraph)->Unit(benchmark::kMicrosecond);

const tavro::CampaignStateList& Saves2() {
  static const tavro::CampaignStateList list = SaveList2();
  return list;
}

const std::vector<uint8_t>& SaveBytes2() {
  static const std::vector<uint8_t> bytes = Saves2().ToBytes();
  return bytes;
}

void BM_WriteSaveList2(benchmark::State& state) {
  const tavro::CampaignStateList& list = Saves2();
  for (auto _ : state) {
    std::vector<uint8_t> bytes = list.ToBytes();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SaveBytes2().size()));
}
BENCHMARK(BM_WriteSaveList2)->Unit(benchmark::kMicrosecond);

// The general path the record writer stands in for: the object graph, then NrbfWriter.
void BM_WriteSaveList2ThroughGraph(benchmark::State& state) {
  const tavro::CampaignStateList& list = Saves2();
  for (auto _ : state) {
    std::vector<uint8_t> bytes = list.ToBytesThroughGraph();
    benchmark::DoNotOptimize(bytes.data());
  }
  // The size comes from the direct writer. It holds for this path too as long as both give the
  // same bytes, which Compare checks.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SaveBytes2().size()));
}
BENCHMARK(BM_WriteSaveList2ThroughGraph)->Unit(benchmark::kMicrosecond);

void BM_ReadSaveList2(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = SaveBytes2();
  for (auto _ : state) {
    tavro::CampaignStateList list = tavro::CampaignStateList::Parse(bytes);
    benchmark::DoNotOptimize(list.statesList.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSaveList2)->Unit(benchmark::kMicrosecond);

void BM_ReadSaveList2ThroughGraph(benchmark::State& state) {
  // The same bytes as BM_ReadSaveList2 reads, so the difference between the two cases is the cost
  // of going through the graph.
  const std::vector<uint8_t>& bytes = SaveBytes2();
  for (auto _ : state) {
    tavro::CampaignStateList list = tavro::CampaignStateList::ParseThroughGraph(bytes);
    benchmark::DoNotOptimize(list.statesList.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSaveList2ThroughGraph)->Unit(benchmark::kMicrosecond);

// [SECTION] The comparison with Mono

// Both sides time alike: a warm-up, then batches of about kBatchSeconds each; the median batch
// gives the time per operation (bench/mono/SaveListBench.cs does the same). Other work on the
// machine changes both speeds within seconds, so the comparison runs in rounds, each timing us
// and then Mono, and takes the median of the rounds.
constexpr int kRounds = 5;
// Odd, so the median is a single measured batch. This and kBatchSeconds go to the Mono tool as
// arguments, so a change here reaches both sides.
constexpr int kBatches = 5;
constexpr double kBatchSeconds = 0.1;

template <class Op>
double MedianMicros(Op op) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  for (int i = 0; i < 3; ++i) op();
  Clock::time_point start = Clock::now();
  op();
  // One timed call after the warm-up sets the batch size: at 2 ms per call, 0.1 s holds 50 calls.
  // An operation slower than a batch still runs once, and the 1e-9 floor prevents a division by
  // zero and keeps the count within an int.
  int perBatch = std::max(1, static_cast<int>(kBatchSeconds / std::max(1e-9, seconds(Clock::now() - start))));
  std::vector<double> perOp;
  for (int batch = 0; batch < kBatches; ++batch) {
    start = Clock::now();
    for (int i = 0; i < perBatch; ++i) op();
    perOp.push_back(seconds(Clock::now() - start) * 1e6 / perBatch);
  }
  // Only the middle element needs to be in its place, so a partial ordering is enough.
  std::nth_element(perOp.begin(), perOp.begin() + kBatches / 2, perOp.end());
  return perOp[kBatches / 2];
}

// Takes a copy because nth_element reorders it. The list must not be empty; an even count gives
// the upper of the two middle values, so {1, 2, 3, 4} gives 3.
double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

struct CommandResult {
  // Stays -1 when the command could not be started, and is also -1 when it ended by a signal
  // instead of exiting.
  int exitCode = -1;
  std::string output;
};

// Runs the command through the shell and returns its output together with the exit code. The
// output is read to its end before pclose, because a child that fills the pipe would otherwise
// wait for a reader.
CommandResult Run(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t count = 0;
  while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), count);
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Quotes a path for the shell command line, so that spaces or a $ in it are taken literally.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct Times {
  double writeMicros = 0;
  double readMicros = 0;
};

// The C# side, compiled once into the build folder and again only when a source is newer, with
// our file beside it. The assembly is named after the game's library, so BinaryFormatter finds
// the save classes in it.
class MonoBench {
 public:
  // Failures of the tools are not thrown but left in problem_, so the caller has to look at
  // Problem() before calling Time.
  MonoBench(const std::vector<uint8_t>& bytes, const char* fileName) {
    if (Run("command -v mcs && command -v mono").exitCode != 0) {
      problem_ = "mcs and mono are not installed (Debian: mono-devel)";
      return;
    }
    fs::path folder = fs::path(SPACETD_BINARY_DIR) / "bench-mono";
    exe_ = folder / "SpaceTD.exe";
    // Each list has its own data file, while the executable is shared: the second MonoBench
    // normally finds it already built.
    file_ = folder / fileName;
    fs::create_directories(folder);
    if (!Compile()) return;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Mono opens it.
    std::ofstream(file_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  /// Why there is no Mono side, or "" when there is one.
  const std::string& Problem() const { return problem_; }
  /// What the tool says besides its times (runtime, whether its bytes match ours).
  const std::string& Report() const { return report_; }

  /// Runs the tool once; false (see Problem) when it fails.
  bool Time(Times& times) {
    CommandResult run = Run("mono " + Quoted(exe_) + " " + Quoted(file_) + " " + std::to_string(kBatches) + " " +
                            std::to_string(kBatchSeconds));
    if (run.exitCode != 0) {
      // The problem stays set, and CompareFile then skips Mono in the remaining rounds.
      problem_ = "the Mono side failed:\n" + run.output;
      return false;
    }
    // Optionals tell a missing line from a time of 0. The caller's times are assigned only once
    // both are there.
    std::optional<double> write;
    std::optional<double> read;
    // Cleared for each run, so the report describes the latest one instead of repeating its lines
    // for every round.
    report_.clear();
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      // The prefix has nine characters, so "write_us=1234.5" gives 1234.5. Lines that are not
      // times go into the report.
      if (line.starts_with("write_us=")) write = std::stod(line.substr(9));
      else if (line.starts_with("read_us=")) read = std::stod(line.substr(8));
      else report_ += "  mono: " + line + "\n";
    }
    if (!write || !read) {
      problem_ = "the Mono side printed no times:\n" + run.output;
      return false;
    }
    times = Times{*write, *read};
    return true;
  }

 private:
  bool Compile() {
    std::vector<fs::path> sources{fs::path(SPACETD_SOURCE_DIR) / "tests/frontend/mono/SaveClasses.cs",
                                  fs::path(SPACETD_SOURCE_DIR) / "tests/campaign2/mono/Save2Classes.cs",
                                  fs::path(SPACETD_SOURCE_DIR) / "bench/mono/SaveListBench.cs"};
    std::error_code error;
    bool current = fs::exists(exe_, error);
    for (const fs::path& source : sources) {
      // Once current is false the && skips the time checks. This matters when there is no
      // executable yet, as last_write_time would throw on it.
      current = current && fs::last_write_time(source) <= fs::last_write_time(exe_);
    }
    if (current) return true;
    // The compiler writes to a second name in the same folder, and the rename below puts the
    // result in place only after success. A failed build thus never leaves a new executable that
    // the time check would accept.
    fs::path building = exe_.parent_path() / "SpaceTD.building.exe";
    std::string command = "mcs -nologo -optimize+ -out:" + Quoted(building);
    for (const fs::path& source : sources) command += " " + Quoted(source);
    CommandResult compiled = Run(command);
    if (compiled.exitCode != 0) {
      problem_ = "mcs failed:\n" + compiled.output;
      return false;
    }
    fs::rename(building, exe_);
    return true;
  }

  fs::path exe_;
  fs::path file_;
  // Doubles as the state of the object: empty means that Mono can be used.
  std::string problem_;
  std::string report_;
};

void PrintRow(const char* what, double ours, std::optional<double> mono, double wanted) {
  std::printf("  %-6s ours %9.1f us", what, ours);
  if (mono) {
    // The goal is checked against the unrounded ratio: 19.96 prints as 20.0x and still counts as
    // below a goal of 20.
    double ratio = *mono / ours;
    std::printf("   mono %9.1f us   %4.1fx faster %s", *mono, ratio,
                ratio >= wanted ? "(goal met)" : "(below the goal)");
  }
  std::printf("\n");
}

// Times one file's codec against Mono's, in rounds; `write` and `read` are ours on the same list.
template <class Write, class Read>
void CompareFile(const char* fileName, const std::vector<uint8_t>& bytes, bool roundTrip, Write write, Read read) {
  // A list that does not come back whole is only reported here; the timing goes on regardless.
  std::printf("\n%s: %d saves, %zu bytes, reads back %s\n", fileName, kSaveCount, bytes.size(),
              roundTrip ? "identical" : "DIFFERENT");
  MonoBench mono(bytes, fileName);
  std::vector<double> ourWrites, ourReads, monoWrites, monoReads, writeRatios, readRatios;
  for (int round = 1; round <= kRounds; ++round) {
    // The braces fix the order, writing first and then reading.
    Times ours{MedianMicros(write), MedianMicros(read)};
    ourWrites.push_back(ours.writeMicros);
    ourReads.push_back(ours.readMicros);
    std::printf("round %d: write ours %.1f us, read ours %.1f us", round, ours.writeMicros, ours.readMicros);
    Times theirs;
    if (mono.Problem().empty() && mono.Time(theirs)) {
      monoWrites.push_back(theirs.writeMicros);
      monoReads.push_back(theirs.readMicros);
      // The ratio is taken within a round, where both sides ran close together, so a slow spell of
      // the machine affects both and largely cancels out.
      writeRatios.push_back(theirs.writeMicros / ours.writeMicros);
      readRatios.push_back(theirs.readMicros / ours.readMicros);
      std::printf("; mono %.1f us, %.1f us (%.1fx, %.1fx)", theirs.writeMicros, theirs.readMicros, writeRatios.back(),
                  readRatios.back());
    }
    std::printf("\n");
  }

  if (!mono.Problem().empty()) std::printf("no Mono comparison: %s\n", mono.Problem().c_str());
  std::printf("%s", mono.Report().c_str());
  std::printf("median of %d rounds, per operation on the whole list:\n", kRounds);
  // Mono's figures count only if every round has them: a failure in round 3 leaves two ratios, and
  // just our own medians are printed. This also keeps Median and min_element away from empty
  // lists.
  bool compared = writeRatios.size() == static_cast<size_t>(kRounds);
  // The ratio in these rows is one median divided by another, so it can differ a little from the
  // median of the per-round ratios printed below.
  PrintRow("write", Median(ourWrites), compared ? std::optional(Median(monoWrites)) : std::nullopt, kWantedWriteSpeedUp);
  PrintRow("read", Median(ourReads), compared ? std::optional(Median(monoReads)) : std::nullopt, kWantedReadSpeedUp);
  if (compared) {
    std::printf("  median ratio of the rounds: write %.1fx, read %.1fx faster than Mono (goals %.0fx, %.0fx)\n",
                Median(writeRatios), Median(readRatios), kWantedWriteSpeedUp, kWantedReadSpeedUp);
    std::printf("  lowest round: write %.1fx, read %.1fx\n", *std::min_element(writeRatios.begin(), writeRatios.end()),
                *std::min_element(readRatios.begin(), readRatios.end()));
  }
}

void Compare() {
  const PlayerStateList& list = Saves();
  const std::vector<uint8_t>& bytes = SaveBytes();
  // A list must come back whole, or the times compare nothing.
  bool roundTrip =
      test::SavePrinter::Print(Decode(bytes)) == test::SavePrinter::Print(list) && Encode(Decode(bytes)) == bytes;
  // Each temporary lives until the end of its statement, so both lambdas time the release of the
  // result too, as the benchmark cases do.
  CompareFile("saves.bin", bytes, roundTrip, [&] { benchmark::DoNotOptimize(Encode(list).data()); },
              [&] { benchmark::DoNotOptimize(Decode(bytes).stateList.data()); });

  const tavro::CampaignStateList& list2 = Saves2();
  const std::vector<uint8_t>& bytes2 = SaveBytes2();
  // Checks two things by bytes: parsing and writing again gives the same file, and the graph path
  // writes exactly what the direct writer does.
  bool roundTrip2 = tavro::CampaignStateList::Parse(bytes2).ToBytes() == bytes2 && list2.ToBytesThroughGraph() == bytes2;
  CompareFile("saves2.bin", bytes2, roundTrip2, [&] { benchmark::DoNotOptimize(list2.ToBytes().data()); },
              [&] { benchmark::DoNotOptimize(tavro::CampaignStateList::Parse(bytes2).statesList.data()); });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv, so anything left is a mistyped option and
  // ends the run before any timing.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs whatever the filter selected, and builds the lists itself if no benchmark case did. The
  // goals are only printed: the exit code is 0 even when one is missed.
  Compare();
  return 0;
}
