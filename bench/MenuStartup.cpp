// How fast the game gets to its main menu and from there into a battle. Headless, in this process:
// building the menu scene up to its first frame, and the menu-to-battle change through the
// loading screen (the work of its frames; the screen's own timing runs on the virtual clock).
// In a window (spacetd under Xvfb on this machine's software GL): the process start to the first
// drawn menu frame, and the change with the time the loading screen holds by design taken out.
// Goals: menu under 1 s, change under 300 ms plus the loader's designed minimum, resident memory
// under 300 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <string>

#include "core/CombatFixture.h"
#include "frontend/DarkFader.h"
#include "frontend/DarkLoader.h"
#include "frontend/LanguageManager.h"
#include "frontend/SettingsFlat.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Resources.h"
#include "platform/ui/UITest.h"
#include "scenes/SceneTable.h"

namespace {

using namespace spacetd;

const char* const kContinue = "CanvasFader/DarkFader/Continue";

// The tests' "new run": every process-wide value back where a start of the game has it.
struct FreshRun : test::CombatTest {
  using test::CombatTest::NewRun;
};

void NewRun(const std::string& dataDir) {
  engine::DataFolder::SetRoot(dataDir);
  FreshRun::NewRun();
  engine::PlayerPrefs::Reset();
  SettingsFlat::Reset();
  LanguageManager::Reset();
  DarkLoader::Reset();
  engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  RegisterScenes();
}

void Frames(int count) {
  for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
}

std::string TempFolder() {
  char pattern[] = "/tmp/spacetd-menubench-XXXXXX";
  return mkdtemp(pattern) ? pattern : "/tmp";
}

void BM_MenuFirstFrameHeadless(benchmark::State& state) {
  const std::string data = TempFolder();
  for (auto _ : state) {
    state.PauseTiming();
    NewRun(data);
    state.ResumeTiming();
    engine::SceneManager::LoadScene(kMenuSceneIndex);
    Frames(1);
  }
  state.counters["goal_ms"] = 1000;
}

// Wall time of every frame from the click to the battle's first frame; the loading screen's
// designed minimum passes on the virtual clock and costs only its frames.
void BM_MenuToBattleHeadless(benchmark::State& state) {
  const std::string data = TempFolder();
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NewRun(data);
    engine::SceneManager::LoadScene(kMenuSceneIndex);
    Frames(2);
    state.ResumeTiming();
    DarkLoader::Fade("Battle", false, 0);
    frames = 0;
    while (engine::UITest::TextOf(kContinue) != "Completed" && frames < 60 * 30) Frames(1), ++frames;
    engine::UITest::Click(kContinue);
    while (engine::SceneManager::GetActiveScene()->name() != "Battle" && frames < 60 * 40) Frames(1), ++frames;
    Frames(1);
  }
  state.counters["frames"] = frames;
  state.counters["virtual_s"] = frames / 60.0;
}

BENCHMARK(BM_MenuFirstFrameHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MenuToBattleHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

// [SECTION] In a window

// The script's "uptime" lines, by the label logged before each.
std::map<std::string, double> RunWindow(const std::string& game, std::string& rss) {
  const std::string script = SPACETD_SOURCE_DIR "/bench/MenuWindowBench.txt";
  const std::string command = "SPACETD_ASSETS=" SPACETD_SOURCE_DIR "/assets xvfb-run -a -s '-screen 0 1280x720x24' '" + game +
                              "' --scene 0 --script '" + script + "' --data-dir '" + TempFolder() + "' 2>/dev/null";
  std::map<std::string, double> marks;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return marks;
  char buffer[512];
  std::string label;
  const std::regex uptime(R"(uptime (\d+) ms, resident (\d+) MB)");
  while (fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    std::smatch match;
    if (line.rfind("mark ", 0) == 0) label = line.substr(5, line.find_last_not_of("\r\n") - 4);
    if (std::regex_search(line, match, uptime)) {
      marks[label] = std::stod(match[1]);
      rss = match[2];
    }
  }
  pclose(pipe);
  return marks;
}

void ReportWindow() {
  const std::string game = SPACETD_BINARY_DIR "/spacetd";
  std::string rss;
  std::map<std::string, double> marks = RunWindow(game, rss);
  if (!marks.count("menu") || !marks.count("frames") || !marks.count("completed") || !marks.count("battle")) {
    std::cout << "window: not measured (no display server or the run failed)\n";
    return;
  }
  // By design the screen takes its appear time and its minimum time, and two steps of its bar
  // (filling to 100 %, then showing the result).
  const DarkFader defaults;
  const double designedMs = (defaults.appearTime + defaults.minLoadTime + 0.2) * 1000.0;
  const double frameMs = (marks["frames"] - marks["menu"]) / 30.0;
  const double held = marks["completed"] - marks["click"] - designedMs;
  const double activation = marks["battle"] - marks["completed"];
  std::printf("window: first drawn menu frame %.0f ms after the process started (goal < 1000 ms); a menu frame takes "
              "%.1f ms here\n",
              marks["menu"], frameMs);
  std::printf("window: menu to battle %.0f ms beyond the loader's designed %.0f ms (held %.0f ms + continue to the first "
              "battle frame %.0f ms, about %.0f frames; goal < 300 ms)\n",
              held + activation, designedMs, held, activation, frameMs > 0 ? activation / frameMs : 0.0);
  std::printf("window: resident memory at the battle's first frame %s MB (goal < 300 MB)\n", rss.c_str());
}

// The first start's quality choice on this machine, and the frame time the chosen preset gives.
void ReportFirstStart() {
  const std::string command = "SPACETD_ASSETS=" SPACETD_SOURCE_DIR "/assets xvfb-run -a -s '-screen 0 1280x720x24' '" SPACETD_BINARY_DIR
                              "/spacetd' --scene 0 --script '" SPACETD_SOURCE_DIR "/bench/FirstStartWindowBench.txt' --data-dir '" +
                              TempFolder() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  char buffer[512];
  std::string chosen, frame;
  while (fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    line.erase(line.find_last_not_of("\r\n") + 1);
    if (line.rfind("first start: ", 0) == 0) chosen = line.substr(13);
    if (line.rfind("frametime ", 0) == 0) frame = line.substr(10);
  }
  pclose(pipe);
  if (chosen.empty() || frame.empty()) {
    std::cout << "window: first start not measured (no display server or the run failed)\n";
    return;
  }
  std::cout << "window: the first start chose " << chosen << " (goal: the best preset at <= 33.3 ms); 30 menu frames at it: "
            << frame << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportWindow();
  ReportFirstStart();
  return 0;
}
