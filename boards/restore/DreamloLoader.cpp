// The board restore tool's conversion and uploads.
#include "DreamloLoader.h"

#include <chrono>
#include <thread>

#include "leaderboards/DreamloFormat.h"
#include "platform/engine/Log.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// Clearing first makes a second call replace the lines instead of adding to them. Upload sends
// only what is in `list`, so this has to run before it.
void DreamloLoader::ReadTxt() {
  list.clear();
  if (std::optional<std::string> text = engine::Resources::LoadText(filename)) {
    for (std::string line : DreamloFormat::Split(*text, '\n')) {
      // A file with CRLF line ends leaves "\r" on each piece after the split at "\n". Left in
      // place, it would become part of the last field, and a line holding nothing else would not
      // count as empty.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) list.push_back(RemoveLastColumns(line, 2));
    }
  }
  engine::Log::Info("Read " + std::to_string(list.size()) + " lines");
}

// The fields to keep come from the front: with "name|score|seconds|text|date|position" and a count
// of 2, four stay and the result is "name/score/seconds/text". The two dropped are what a board
// fills in itself.
std::string DreamloLoader::RemoveLastColumns(const std::string& line, int count) {
  std::vector<std::string> fields = DreamloFormat::SplitFields(line);
  // Rounds lines keep the nickname in their text; score lines in their name, and co-op and
  // second-campaign lines in both places' text as well.
  const std::string& name = fields[0];
  const bool rounds = DreamloFormat::StartsWith(name, "campaign") || DreamloFormat::StartsWith(name, "survive");
  const bool textNickname = DreamloFormat::StartsWith(name, "m100") || DreamloFormat::StartsWith(name, "a100");
  if (rounds || textNickname) {
    // Escaping happens before the join, so a "/" inside a nickname cannot be taken for a separator
    // of the add path.
    if (fields.size() > 3) fields[3] = DreamloFormat::UriEscape(fields[3]);
  }
  if (!rounds) fields[0] = DreamloFormat::UriEscape(fields[0]);
  const int keep = static_cast<int>(fields.size()) - count;
  // With one field or none left to keep, the name alone is returned, which also keeps a negative
  // count away from the resize.
  if (keep <= 1) return fields[0];
  fields.resize(static_cast<size_t>(keep));
  return DreamloFormat::Join(fields, 0, '/');
}

std::string DreamloLoader::Progress(size_t index, size_t total) {
  if (total == 0) return "0%";
  // Adding 0.5 before the cut rounds to the nearest whole: 1 of 3 gives 33%, 2 of 3 gives 67%.
  // Upload passes a zero-based index, so the last of four lines logs 75%.
  return std::to_string(static_cast<long long>(static_cast<double>(index) / static_cast<double>(total) * 100.0 + 0.5)) +
         "%";
}

int DreamloLoader::Upload(const std::string& key, const std::string& prefix, double timeoutSeconds) {
  std::vector<std::string> lines;
  for (const std::string& line : list)
    if (DreamloFormat::StartsWith(line, prefix)) lines.push_back(line);
  int failed = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool done = false;
    engine::HttpResponse response;
    // The callback writes to `response` and `done` by reference. Both live in this pass of the
    // loop, which is why the loop below must not be left before `done` is set.
    engine::HttpClient::Get(
        dreamloURL + key + "/add/" + lines[i],
        [&](const engine::HttpResponse& reply) {
          response = reply;
          done = true;
        },
        timeoutSeconds);
    while (!done) {
      engine::HttpClient::Poll();
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const bool ok = !response.isNetworkError && !response.isHttpError;
    // A failed line is logged and counted, and the loop goes on with the next one.
    const std::string entry = Progress(i, lines.size()) + " => " + (ok ? response.text : response.text + " (" + response.error + ")");
    if (ok) {
      engine::Log::Info(entry);
    } else {
      engine::Log::Error(entry);
      ++failed;
    }
  }
  return failed;
}

}  // namespace spacetd
