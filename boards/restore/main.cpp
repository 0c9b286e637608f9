// spacetd-board-restore: sends the saved board lines of a backup text resource back to one board.
//
//   spacetd-board-restore --config boards.json --board easy --prefix u100 [--assets DIR] [--file backup]
//
// The write codes come from the same boards.json the game reads (its private...Code fields).
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "DreamloLoader.h"
#include "leaderboards/DreamloSettings.h"
#include "platform/engine/Log.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Resources.h"

namespace {

// The result 2 marks a run refused before any upload; main returns 1 when uploads were tried and
// some failed.
int Usage(const std::string& why) {
  std::cerr << "spacetd-board-restore: " << why << "\n"
            << "usage: spacetd-board-restore --config boards.json --board campaign|easy|medium|hard|rounds|aurora|c2 "
               "--prefix TEXT [--assets DIR] [--file NAME]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Only "--file" has a default, so `count` on the other options tells whether they were given.
  std::map<std::string, std::string> options = {{"--file", "backup"}};
  // Options come in pairs of name and value, hence the step of two. An option given twice keeps
  // its last value.
  for (int i = 1; i < argc; i += 2) {
    std::string arg = argv[i];
    if (arg != "--config" && arg != "--board" && arg != "--prefix" && arg != "--assets" && arg != "--file")
      return Usage("unknown option " + arg);
    if (i + 1 >= argc) return Usage("missing value after " + arg);
    options[arg] = argv[i + 1];
  }
  if (!options.count("--config") || !options.count("--board") || !options.count("--prefix"))
    return Usage("--config, --board and --prefix are required");
  // Set before the loader runs, so that its progress lines, logged at the Info level, are echoed
  // too.
  engine::Log::SetEchoLevel(engine::ELogLevel::Info);
  if (options.count("--assets")) engine::Resources::SetRoot(options["--assets"]);

  std::string error;
  auto settings = spacetd::DreamloSettings::ReadFile(options["--config"], error);
  if (!settings) return Usage(error);
  // Maps the word given to "--board" to that board's write code; the names in the usage text have
  // to match these keys.
  const std::map<std::string, std::string> keys = {
      {"campaign", settings->privateCampaignCode}, {"hard", settings->privateHardCode},
      {"medium", settings->privateMediumCode},     {"easy", settings->privateEasyCode},
      {"rounds", settings->privateRoundsCode},     {"aurora", settings->privateAuroraCode},
      {"c2", settings->privateC2Code}};
  auto key = keys.find(options["--board"]);
  if (key == keys.end()) return Usage("unknown board " + options["--board"]);
  // The code becomes a segment of each request's path, so an empty one is refused here, before
  // anything is sent.
  if (key->second.empty()) return Usage("the config has no write code for the " + key->first + " board");

  spacetd::DreamloLoader loader;
  loader.filename = options["--file"];
  loader.dreamloURL = settings->dreamloURL;
  loader.ReadTxt();
  int failed = loader.Upload(key->second, options["--prefix"], settings->timeoutSeconds);
  // Upload waits for each reply before it returns, so no request of this tool is still open here.
  engine::HttpClient::Shutdown();
  // The exit code is 0 when no request failed and 1 otherwise, whatever the number of failures, so
  // a script can test it.
  return failed == 0 ? 0 : 1;
}
