// The built game on a damaged copy of its assets: for a file of every asset folder, the file
// made an array, its numbers made strings, its numbers made -1e39, cut in half, emptied (and for
// a few, a folder, a pipe or a 3 GB file in its place). The scenes that read it play: nothing
// crashes or trips a sanitizer, and a logged line names the file. A scene that cannot be built
// without the file refuses to load with the reason, leaving the game where it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/ChildProcess.h"

namespace spacetd {
namespace {

namespace fs = std::filesystem;

struct DamagedFile {
  const char* file;
  std::vector<int> scenes;
  /// Also a folder, a pipe and a huge file in its place.
  bool notAFile = false;
  /// Input-script lines that make the scene read the file, when its first second does not.
  const char* script = nullptr;
  /// Another file made to use this one: {file, text it holds, text put instead}.
  std::array<const char*, 3> pointer = {nullptr, nullptr, nullptr};
};

// A file of every folder the game reads, and the scenes that read it.
const DamagedFile kFiles[] = {
    {"Animators/Fighter.json", {5}},
    {"CachedScores/Demo2.txt", {6}, true, "wait 0.1\ntap Canvas/Top100/Tabs/Demo\nwait 0.5\n"},
    {"Campaign2/Animators/Fighter.json", {3}},
    {"Campaign2/Chapters/Chapter1.json", {3}},
    {"Campaign2/Space/Dust.json", {3}, false, nullptr,
     {"Campaign2/Chapters/Chapter1.json", "Campaign2/Space/Nebula", "Campaign2/Space/Dust"}},
    {"Campaign2/Space/Nebula.json", {3}},
    {"Campaign2/Asteroids.json", {3}},
    {"Cursors/Enemy.json", {5}},
    {"Effects/Battle.json", {3, 5}, true},
    {"Filters/ReachLevel02.json", {0}},
    {"Flocks/FighterFlock.json", {5}},
    {"Languages/English.json", {0}},
    {"Levels/Level01.json", {1}},
    {"Menu/Wiki/Ships/01_Fighter.json", {0}},
    {"Menu/Wordfilter/English.json", {0}},
    {"Multiplayer/Modes/WarpGates2.json", {0, 2}},
    {"Multiplayer/Bots/IneBot.json", {2}},
    {"Multiplayer/NetTurret.json", {2}},
    {"Scenery/Level01.json", {3, 5}, true},
    {"Ships/Fighter.json", {5}},
    {"Ships/Bounties/Fighter.json", {5}},
    {"Stations/Outpost.json", {5}},
    {"Survival/Easy.json", {0}},
    {"TurretPrefabs/TwinBlaster.json", {0}},
    {"TurretCosts.json", {0}},
    {"models/Fighter.json", {5}},
    {"sounds/music1.json", {0}},
};

// Every number of a JSON text, outside its strings, rewritten by `change`.
std::string MapNumbers(const std::string& text, const std::function<std::string(const std::string&)>& change) {
  static const std::regex number(R"(-?\d+(\.\d+)?([eE][-+]?\d+)?)");
  std::string out;
  bool inString = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      ++i;
      continue;
    }
    std::smatch match;
    const std::string rest = text.substr(i, 64);
    if ((c == '-' || std::isdigit(static_cast<unsigned char>(c))) &&
        std::regex_search(rest, match, number, std::regex_constants::match_continuous)) {
      out += change(match.str());
      i += match.length();
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// The damaged contents of each kind; none when the kind changes nothing in this file.
std::vector<std::pair<std::string, std::string>> Damages(const std::string& file, const std::string& text) {
  std::vector<std::pair<std::string, std::string>> kinds;
  if (fs::path(file).extension() == ".json") {
    kinds.emplace_back("array", "[" + text + "]");
    kinds.emplace_back("strings", MapNumbers(text, [](const std::string& n) { return "\"" + n + "\""; }));
    kinds.emplace_back("huge", MapNumbers(text, [](const std::string&) { return std::string("-1e39"); }));
    // (A text board cut short is a shorter board.)
    kinds.emplace_back("truncated", text.substr(0, text.size() / 2));
  }
  kinds.emplace_back("empty", "");
  std::erase_if(kinds, [&](const auto& kind) { return kind.second == text; });
  return kinds;
}

class DamagedAssetsTest : public ::testing::TestWithParam<DamagedFile> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/spacetd-damaged-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// A copy of the assets (links to the originals) with the file taken out, for a damaged one,
  /// and the file that is to point at it rewritten.
  std::string CopyWithout(const std::string& name, const DamagedFile& damaged) {
    const std::string copy = dir_ + "/" + name;
    fs::copy(SPACETD_SOURCE_DIR "/assets", copy, fs::copy_options::recursive | fs::copy_options::create_hard_links);
    fs::remove(copy + "/" + damaged.file);
    if (const char* other = damaged.pointer[0]) {
      std::string text = Read(copy + "/" + other);
      text.replace(text.find(damaged.pointer[1]), std::string(damaged.pointer[1]).size(), damaged.pointer[2]);
      fs::remove(copy + "/" + other);
      std::ofstream(copy + "/" + other, std::ios::binary) << text;
    }
    return copy;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  /// Plays `scene` on `assets` and checks the run: no crash, no sanitizer report, the file named.
  void Play(const std::string& assets, int scene, const DamagedFile& damaged, const std::string& kind) {
    const std::string file = damaged.file;
    SCOPED_TRACE(file + " " + kind + " in scene " + std::to_string(scene));
    testsupport::ChildProcess game;
    const std::string data = dir_ + "/data-" + kind + "-" + std::to_string(scene);
    std::vector<std::string> args = {SPACETD_BINARY_DIR "/spacetd", "--headless", "--scene", std::to_string(scene),
                                     "--seconds", "1", "--data-dir", data};
    if (damaged.script) {
      std::ofstream(dir_ + "/script.txt") << damaged.script;
      args.insert(args.end(), {"--script", dir_ + "/script.txt"});
    }
    setenv("SPACETD_ASSETS", assets.c_str(), 1);
    ASSERT_TRUE(game.Start(args));
    const int code = game.Wait(120000);
    setenv("SPACETD_ASSETS", SPACETD_SOURCE_DIR "/assets", 1);
    const std::string output = game.Output();
    EXPECT_TRUE(code == 0 || code == 1) << "exit code " << code << "\n" << output;
    if (code == 1) {
      EXPECT_NE(output.find("refused to load"), std::string::npos) << output;
    }
    for (const char* crash : {"runtime error", "AddressSanitizer", "terminate called", "Aborted"})
      EXPECT_EQ(output.find(crash), std::string::npos) << output;
    const std::string stem = fs::path(file).stem().string();
    EXPECT_NE(output.find(stem), std::string::npos) << "nothing names " << file << ":\n" << output;
  }

  std::string dir_;
};

TEST_P(DamagedAssetsTest, TheScenesThatReadItPlayOnAndSayWhy) {
  const DamagedFile& damaged = GetParam();
  const std::string original = Read(std::string(SPACETD_SOURCE_DIR "/assets/") + damaged.file);
  ASSERT_FALSE(original.empty()) << damaged.file;
  for (const auto& [kind, text] : Damages(damaged.file, original)) {
    const std::string assets = CopyWithout(kind, damaged);
    std::ofstream(assets + "/" + damaged.file, std::ios::binary) << text;
    for (int scene : damaged.scenes) Play(assets, scene, damaged, kind);
  }
  if (!damaged.notAFile) return;
  struct Stand {
    const char* kind;
    std::function<void(const std::string&)> make;
  };
  for (const Stand& stand : {Stand{"folder", [](const std::string& path) { fs::create_directory(path); }},
                             Stand{"pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
                             Stand{"big", [](const std::string& path) {
                                     std::ofstream(path).close();
                                     fs::resize_file(path, 3ull << 30);
                                   }}}) {
    const std::string assets = CopyWithout(std::string("not-a-file-") + stand.kind, damaged);
    stand.make(assets + "/" + damaged.file);
    for (int scene : damaged.scenes) Play(assets, scene, damaged, stand.kind);
  }
}

std::string CaseName(const ::testing::TestParamInfo<DamagedFile>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFolder, DamagedAssetsTest, ::testing::ValuesIn(kFiles), CaseName);

}  // namespace
}  // namespace spacetd
