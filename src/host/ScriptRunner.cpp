// ScriptRunner.
#include "host/ScriptRunner.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace spacetd {

std::map<std::string, ScriptRunner::Command>& ScriptRunner::Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}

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
    if (text[i] == '"') {
      size_t close = text.find('"', i + 1);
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

bool ScriptRunner::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the script";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), path, error);
}

bool ScriptRunner::LoadText(const std::string& text, const std::string& fileName, std::string& error) {
  fileName_ = fileName;
  lines_.clear();
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == '#') continue;
    ScriptLine line;
    line.number = number;
    std::vector<std::string> words = Split(raw);
    line.command = words.front();
    line.args.assign(words.begin() + 1, words.end());
    size_t after = raw.find(line.command, start) + line.command.size();
    size_t restStart = raw.find_first_not_of(" \t", after);
    line.rest = restStart == std::string::npos ? "" : raw.substr(restStart);
    auto it = Commands().find(line.command);
    std::string where = fileName + ":" + std::to_string(number) + ": ";
    if (it == Commands().end()) {
      error = where + "unknown command \"" + line.command + "\"";
      return false;
    }
    const Command& command = it->second;
    int count = static_cast<int>(line.args.size());
    if (count < command.minArgs || (command.maxArgs >= 0 && count > command.maxArgs)) {
      error = where + "usage: " + command.usage;
      return false;
    }
    lines_.push_back(std::move(line));
  }
  return true;
}

bool ScriptRunner::Run(ScriptContext& context, std::string& error) {
  for (const ScriptLine& line : lines_) {
    std::string problem;
    if (!Commands()[line.command].action(line, context, problem)) {
      error = fileName_ + ":" + std::to_string(line.number) + ": " + problem;
      return false;
    }
    if (engine::Application::quitRequested()) break;
  }
  return true;
}

namespace {
bool Number(const std::string& text, double& out, std::string& error) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') {
    error = "\"" + text + "\" is not a number";
    return false;
  }
  return true;
}
}  // namespace

void RegisterCoreScriptCommands() {
  ScriptRunner::Register("wait", {1, 1, "wait <seconds>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                                    double seconds;
                                    if (!Number(l.args[0], seconds, e)) return false;
                                    if (seconds < 0) return e = "a wait cannot be negative", false;
                                    c.RunSeconds(seconds);
                                    return true;
                                  }});
  ScriptRunner::Register("frames", {1, 1, "frames <count>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                                      double count;
                                      if (!Number(l.args[0], count, e)) return false;
                                      if (count < 0 || count > 1e7) return e = "a frame count must be 0 or more", false;
                                      c.RunFrames(static_cast<int>(count));
                                      return true;
                                    }});
  ScriptRunner::Register("timescale", {1, 1, "timescale <scale>", [](const ScriptLine& l, ScriptContext&, std::string& e) {
                                         double scale;
                                         if (!Number(l.args[0], scale, e)) return false;
                                         engine::Time::SetTimeScale(scale);
                                         return true;
                                       }});
  ScriptRunner::Register("log", {0, -1, "log <text>", [](const ScriptLine& l, ScriptContext& c, std::string&) {
                                   c.Out() << l.rest << "\n";
                                   return true;
                                 }});
  ScriptRunner::Register("scene", {1, 1, "scene <build index>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                                     double index;
                                     if (!Number(l.args[0], index, e)) return false;
                                     if (!engine::SceneManager::LoadScene(static_cast<int>(index)))
                                       return e = engine::SceneManager::lastError(), false;
                                     c.RunFrames(1);
                                     return true;
                                   }});
  ScriptRunner::Register("quit", {0, 0, "quit", [](const ScriptLine&, ScriptContext&, std::string&) {
                                    engine::Application::Quit();
                                    return true;
                                  }});
}

}  // namespace spacetd
