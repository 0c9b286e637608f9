// The top-100 window with big boards, headless in this process: a frame of the menu's window
// showing a board of 5,000 entries, and the frame that opens a tab on one reply of 330,000 short
// lines (under the game's 4 MB reply cap), then a frame after it; the peak resident memory at the end.
// Goals: under 2 ms a frame with 5,000 entries, resident memory under 300 MB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/CombatFixture.h"
#include "leaderboards/DreamloScores.h"
#include "scenes/Top100Window.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIFactory.h"
#include "scenes/TopWindowBuilder.h"
#include "support/FakeBoardServer.h"

namespace {

using namespace spacetd;

struct FreshRun : test::CombatTest {
  using test::CombatTest::NewRun;
};

std::string Board(int entries) {
  std::string reply;
  for (int i = 0; i < entries; ++i)
    reply += "c100_0_dev" + std::to_string(i) + "_Player " + std::to_string(i) + "|" + std::to_string(9000000 - i) +
             "|1|3_2|2026-01-01 10:00:00|" + std::to_string(i) + "\n";
  return reply;
}

// The shortest campaign entries there are, as many as fit under the cap.
std::string ShortLines(int lines) {
  std::string reply;
  reply.reserve(static_cast<size_t>(lines) * 12);
  for (int i = 0; i < lines; ++i) reply += "c100_0_d_|1\n";
  return reply;
}

void Frame() { engine::World::Frame(1.0 / 60.0); }

// The menu's window on a fresh run, its campaign tab asking for `reply`.
Top100Window* OpenCampaignTab(std::unique_ptr<test::FakeBoardServer>& boards, const std::string& reply) {
  FreshRun::NewRun();
  boards = std::make_unique<test::FakeBoardServer>();
  boards->Reply("/lb/pubCampaign/pipe", reply);
  engine::GameObject* canvas = engine::UIFactory::CreateCanvas("Canvas")->gameObject();
  auto* client = engine::GameObject::Create("Leaderboard")->AddComponent<DreamloScores>();
  Top100Window* top = BuildTopWindow(canvas, client);
  top->gameObject()->SetActive(true);
  top->ShowMode2(EGameModes::Campaign);
  return top;
}

void BM_TopWindowFrame(benchmark::State& state) {
  std::unique_ptr<test::FakeBoardServer> boards;
  Top100Window* top = OpenCampaignTab(boards, Board(static_cast<int>(state.range(0))));
  test::FakeBoardServer::Settle(Frame, 60);
  for (auto _ : state) Frame();
  state.counters["rows"] = static_cast<double>(top->listItems2.size());
  state.counters["goal_ms"] = 2;
  boards.reset();
  engine::World::Reset();
}

// The frame the reply arrives in (reading it, building the rows), then the frames after.
void BM_TopWindowHugeReply(benchmark::State& state) {
  const std::string reply = ShortLines(static_cast<int>(state.range(0)));
  double openMs = 0;
  size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<test::FakeBoardServer> boards;
    Top100Window* top = OpenCampaignTab(boards, reply);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    test::FakeBoardServer::Settle(Frame, 600);
    openMs = std::max(openMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    for (int i = 0; i < 10; ++i) Frame();
    rows = top->listItems2.size();
    state.PauseTiming();
    boards.reset();
    engine::World::Reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["reply_MB"] = static_cast<double>(reply.size()) / (1024.0 * 1024.0);
  state.counters["open_ms"] = openMs;
}

BENCHMARK(BM_TopWindowFrame)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopWindowHugeReply)->Arg(330000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peak resident memory of this process, from the kernel's own count.
long PeakResidentMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  engine::DataFolder::SetRoot("/tmp/spacetd-topwindow-bench");
  engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("peak resident memory %ld MB (goal < 300 MB)\n", PeakResidentMB());
  return 0;
}
