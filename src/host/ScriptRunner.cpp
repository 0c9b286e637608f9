// ScriptRunner.
#include "host/ScriptRunner.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/HostOptions.h"
#include "platform/math/Saturate.h"

#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace spacetd {

// Turns a text script into checked lines, then acts them out against a ScriptContext. Commands sit
// in one shared table, created on first use; it has to be filled through Register before a script
// loads, because LoadText rejects names it does not find. LoadFile guards size and content and
// passes the text to LoadText, which splits each line and checks its arguments. Run then performs
// the kept lines in order. The built-in commands that take a number use one parser for both the
// load-time check and the action, so both accept the same values.
std::map<std::string, ScriptRunner::Command>& ScriptRunner::Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}

// A second registration under one name replaces the first, so Boot may register the core commands
// again.
void ScriptRunner::Register(const std::string& name, Command command) { Commands()[name] = std::move(command); }

bool ScriptRunner::IsRegistered(const std::string& name) { return Commands().count(name) != 0; }

// Words are separated by blanks; a word in double quotes keeps its blanks (widget names such as
// "Twin Blaster").
std::vector<std::string> ScriptRunner::Split(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string word;
    // A quote opens a word only at its start; inside a bare word it is an ordinary character, so
    // a"b c" gives a"b and c".
    if (text[i] == '"') {
      size_t close = text.find('"', i + 1);
      // A missing closing quote takes the rest of the line; i then lands one past the end, which
      // the outer loop's test allows.
      if (close == std::string::npos) close = text.size();
      word = text.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < text.size() && !blank(text[i])) word += text[i++];
    }
    words.push_back(word);
  }
  return words;
}

namespace {

// Bytes a terminal shows as they are: others are written as \xNN, so a binary file's error
// message stays readable.
std::string Printable(const std::string& text) {
  std::string out;
  // Read as unsigned: a negative char would be widened with its sign and %02x would print eight
  // digits.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  return out;
}

// Text: no NUL or other control bytes but tab and line ends, and valid UTF-8.
bool IsText(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      if (c == 0x7f) return false;
      ++i;
      continue;
    }
    // The lead byte tells how many bytes must follow: 0xc3 gives 1, 0xe2 gives 2, 0xf0 gives 3. A
    // stray continuation byte such as 0x80 fits no pattern and gives -1.
    int extra = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
    // 0xc0 and 0xc1 could only start an overlong form of an ASCII character. The length test
    // refuses a sequence cut off by the end: 0xc3 as the last byte needs one more index, which is
    // not there.
    if (extra < 0 || c == 0xc0 || c == 0xc1 || i + static_cast<size_t>(extra) >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xc0) != 0x80) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

}  // namespace

bool ScriptRunner::ParseNumber(const std::string& text, double low, double high, bool whole, double& out,
                               std::string& error) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // Empty text needs its own test, since strtod then stops at the terminator just as it does after
  // a complete number.
  if (text.empty() || *end != '\0') {
    error = "\"" + Printable(text) + "\" is not a number";
    return false;
  }
  // strtod accepts "nan" and "inf" and turns "1e999" into infinity. NaN would also slip past the
  // low and high tests below, as both comparisons are false for it.
  if (!std::isfinite(out)) {
    error = "\"" + text + "\" is not a finite number";
    return false;
  }
  if (out < low || out > high || (whole && out != std::floor(out))) {
    std::ostringstream range;
    range << text << " is out of range: expected " << (whole ? "a whole number" : "a number") << " from " << low
          << " to " << high;
    error = range.str();
    return false;
  }
  return true;
}

bool ScriptRunner::LoadFile(const std::string& path, std::string& error) {
  // Only a regular file of bounded size: a folder, a pipe or /dev/zero is refused before reading.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = path + ": cannot read the script: " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path + ": " + (S_ISDIR(info.st_mode) ? "is a folder, not a script file" : "is not a regular file");
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > kMaxScriptBytes) {
    error = path + ": the script is larger than " + std::to_string(kMaxScriptBytes / 1024) + " KiB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the script";
    return false;
  }
  // One byte more than allowed is asked for, so a file that grew after stat is noticed instead of
  // being cut short.
  std::string text(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short read is the normal case and sets the stream's fail bit; gcount still tells how many
  // bytes came.
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes) {
    error = path + ": the script is larger than " + std::to_string(kMaxScriptBytes / 1024) + " KiB";
    return false;
  }
  if (!IsText(text)) {
    error = path + ": is not a text file (a script is lines of UTF-8 text)";
    return false;
  }
  return LoadText(text, path, error);
}

// Replaces the script held so far. It stops at the first bad line, leaving the good lines before
// it in lines_, so Run is meant for after a true return.
bool ScriptRunner::LoadText(const std::string& text, const std::string& fileName, std::string& error) {
  fileName_ = fileName;
  lines_.clear();
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines count too, so messages carry the number an editor shows.
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t start = raw.find_first_not_of(" \t");
    // A # starts a comment only as the first non-blank character; later in a line it is ordinary
    // text.
    if (start == std::string::npos || raw[start] == '#') continue;
    ScriptLine line;
    line.number = number;
    std::vector<std::string> words = Split(raw);
    line.command = words.front();
    line.args.assign(words.begin() + 1, words.end());
    // Keeps the text after the command as typed, quotes included: for a line with log, two blanks
    // and say "hi", after is 3 and restStart is 5, so rest is say "hi" while args holds say and
    // hi.
    size_t after = raw.find(line.command, start) + line.command.size();
    size_t restStart = raw.find_first_not_of(" \t", after);
    line.rest = restStart == std::string::npos ? "" : raw.substr(restStart);
    auto it = Commands().find(line.command);
    std::string where = fileName + ":" + std::to_string(number) + ": ";
    if (it == Commands().end()) {
      error = where + "unknown command \"" + Printable(line.command) + "\"";
      return false;
    }
    const Command& command = it->second;
    int count = static_cast<int>(line.args.size());
    // A negative maxArgs means no upper limit, as for log.
    if (count < command.minArgs || (command.maxArgs >= 0 && count > command.maxArgs)) {
      error = where + "usage: " + command.usage;
      return false;
    }
    // Every value is checked here, before the first frame, so a bad line 4 cannot stop a run that
    // lines 1 to 3 have already changed saves in: the command's own ranges first, then any number.
    std::string problem;
    // The count is tested before this because the core checks read args[0] without looking.
    if (command.check && !command.check(line, problem)) {
      error = where + problem;
      return false;
    }
    // Commands with open-ended text skip this sweep, so log may print 1e999.
    if (command.maxArgs >= 0) {
      for (const std::string& word : line.args) {
        char* end = nullptr;
        double value = std::strtod(word.c_str(), &end);
        if (word.empty() || *end != '\0') continue;  // not a number: a path or a name
        if (!ParseNumber(word, -kMaxNumber, kMaxNumber, false, value, problem)) {
          error = where + problem;
          return false;
        }
      }
    }
    lines_.push_back(std::move(line));
  }
  return true;
}

bool ScriptRunner::Run(ScriptContext& context, std::string& error) {
  for (const ScriptLine& line : lines_) {
    std::string problem;
    // LoadText has already found the name in the table, so [] does not add an empty entry here.
    if (!Commands()[line.command].action(line, context, problem)) {
      error = fileName_ + ":" + std::to_string(line.number) + ": " + problem;
      return false;
    }
    // A quit skips the remaining lines and still counts as success.
    if (engine::Application::quitRequested()) break;
  }
  return true;
}

namespace {
bool Wait(const ScriptLine& l, double& seconds, std::string& e) {
  return ScriptRunner::ParseNumber(l.args[0], 0, HostOptions::kMaxSeconds, false, seconds, e);
}
bool Frames(const ScriptLine& l, double& count, std::string& e) {
  return ScriptRunner::ParseNumber(l.args[0], 0, 1e7, true, count, e);
}
bool TimeScale(const ScriptLine& l, double& scale, std::string& e) {
  return ScriptRunner::ParseNumber(l.args[0], 0, engine::Time::kMaxTimeScale, false, scale, e);
}
bool SceneIndex(const ScriptLine& l, double& index, std::string& e) {
  return ScriptRunner::ParseNumber(l.args[0], 0, 1e6, true, index, e);
}
// A check made of a parser: the value is read, then dropped.
ScriptRunner::Check Checked(bool (*parse)(const ScriptLine&, double&, std::string&)) {
  return [parse](const ScriptLine& l, std::string& e) {
    double unused = 0;
    return parse(l, unused, e);
  };
}
}  // namespace

void RegisterCoreScriptCommands() {
  ScriptRunner::Register("wait", {1, 1, "wait <seconds>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                                    double seconds;
                                    if (!Wait(l, seconds, e)) return false;
                                    c.RunSeconds(seconds);
                                    return true;
                                  }, Checked(Wait)});
  // Game time rather than the clock: in a window a busy machine draws few frames, each held to
  // the frame's longest step, so a wall-clock wait can end before the game has got as far.
  ScriptRunner::Register("waitgame", {1, 1, "waitgame <seconds>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                                        double seconds;
                                        if (!Wait(l, seconds, e)) return false;
                                        double passed = 0;
                                        // The sum can pass the target by up to one frame's
                                        // deltaTime; 0 seconds runs no frame.
                                        while (passed < seconds && !engine::Application::quitRequested()) {
                                          // Tested before each frame since the game may pause
                                          // midway; at scale 0 the sum would stop growing and the
                                          // loop would not end.
                                          if (engine::Time::timeScale() <= 0)
                                            return e = "waitgame: the game is paused (time scale 0)", false;
                                          c.RunFrames(1);
                                          passed += engine::Time::deltaTime();
                                        }
                                        return true;
                                      }, Checked(Wait)});
  ScriptRunner::Register("frames", {1, 1, "frames <count>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                                      double count;
                                      if (!Frames(l, count, e)) return false;
                                      c.RunFrames(engine::SaturatingCast<int>(count));
                                      return true;
                                    }, Checked(Frames)});
  ScriptRunner::Register("timescale", {1, 1, "timescale <scale>", [](const ScriptLine& l, ScriptContext&, std::string& e) {
                                         double scale;
                                         if (!TimeScale(l, scale, e)) return false;
                                         engine::Time::SetTimeScale(scale);
                                         return true;
                                       }, Checked(TimeScale)});
  ScriptRunner::Register("log", {0, -1, "log <text>", [](const ScriptLine& l, ScriptContext& c, std::string&) {
                                   // Prints rest, not args, so the quotes and spacing of the
                                   // script line survive.
                                   c.Out() << l.rest << "\n";
                                   return true;
                                 }});
  ScriptRunner::Register("scene", {1, 1, "scene <build index>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                                     double index;
                                     if (!SceneIndex(l, index, e)) return false;
                                     if (!engine::SceneManager::LoadScene(engine::SaturatingCast<int>(index)))
                                       return e = engine::SceneManager::lastError(), false;
                                     c.RunFrames(1);
                                     return true;
                                   }, Checked(SceneIndex)});
  ScriptRunner::Register("quit", {0, 0, "quit", [](const ScriptLine&, ScriptContext&, std::string&) {
                                    // Run sees the request once this action returns, and a
                                    // headless context then runs no more frames.
                                    engine::Application::Quit();
                                    return true;
                                  }});
}

}  // namespace spacetd
