// The main menu's script commands.
#include "scenes/MenuSceneCommands.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/MenuController.h"
#include "frontend/QualityProbe.h"
#include "platform/engine/Application.h"
#include "frontend/MenuLoader.h"
#include "frontend/SaveItem.h"
#include "frontend/SaveSystem.h"
#include "host/ScriptRunner.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "campaign2/SaveItem2.h"

namespace spacetd {

namespace {

// Prints one line with the visible rows of both load lists, first those holding a SaveItem, then
// those holding a SaveItem2. It reads what the list objects show at the moment of the call, so the
// menu must have filled and opened the list beforehand.
void PrintRows(std::ostream& out) {
  auto* loader = engine::UIPath::Find<MenuLoader>("Menu/Load", true);
  out << "load list:";
  int shown = 0;
  if (loader) {
    for (const auto& row : loader->listItems) {
      engine::GameObject* object = row.Get();
      // A row counts only while it is active in the hierarchy. The null test comes first because a
      // list entry may no longer point to an object.
      auto* item = object && object->activeInHierarchy() ? object->GetComponent<SaveItem>() : nullptr;
      // Rows without the component or without a state are passed over, since the output below
      // dereferences the state.
      if (!item || !item->state) continue;
      out << " \"" << SaveItem::Title(*item->state) << "\" by " << item->state->nickName.value_or("?") << " (credits "
          << item->state->credits << ", crystals " << item->state->crystals << ");";
      ++shown;
    }
    // These rows carry another component and also list their modules; the count goes on from the
    // first loop.
    for (const auto& row : loader->listItems2) {
      engine::GameObject* object = row.Get();
      auto* item = object && object->activeInHierarchy() ? object->GetComponent<SaveItem2>() : nullptr;
      if (!item || !item->state) continue;
      out << " \"" << SaveItem2::Title(*item->state) << "\" by " << item->state->nickName.value_or("?") << " (credits "
          << item->state->credits << ", crystals " << item->state->crystals << ", modules";
      for (const std::string& module : item->ShownModules()) out << " " << module;
      out << ");";
      ++shown;
    }
  }
  // Also the answer when the loader was not found, as the count then stays 0.
  if (shown == 0) out << " none shown";
  out << "\n";
}

// Runs the game until the widget shows the text (a loading screen's "Completed"; a text ending in
// "*" is matched by its start), or fails after the time-out.
bool WaitText(const ScriptLine& line, ScriptContext& context, std::string& error) {
  char* end = nullptr;
  double limit = std::strtod(line.args[1].c_str(), &end);
  // strtod must consume the whole argument, so "5s" is refused, and so are zero and negative
  // times. The comma expression stores the message in error and then returns false.
  if (*end != '\0' || limit <= 0) return error = "\"" + line.args[1] + "\" is not a time", false;
  std::string wanted;
  // The text may span several arguments, which are joined again with single spaces.
  for (size_t i = 2; i < line.args.size(); ++i) wanted += (i > 2 ? " " : "") + line.args[i];
  // Time is counted in frames, 60 to the second, and rounded to the nearest: 2 gives 120 and 0.33
  // gives 20.
  const int frames = static_cast<int>(limit * 60 + 0.5);
  std::string seen;
  // The bound is inclusive and the check comes before the frame, so a text already on screen
  // succeeds without running the game. With 120 frames the text is read 121 times.
  for (int i = 0; i <= frames; ++i) {
    seen = engine::UITest::TextOf(line.args[0]);
    // "Comp*" accepts "Completed", while a lone "*" accepts whatever the widget shows, even
    // nothing.
    const bool prefix = !wanted.empty() && wanted.back() == '*';
    if (prefix ? seen.starts_with(wanted.substr(0, wanted.size() - 1)) : seen == wanted) {
      context.Out() << line.args[0] << ": " << seen << "\n";
      return true;
    }
    context.RunFrames(1);
  }
  // Reports the text from the last check, which tells a wrong text from one that came too late.
  return error = line.args[0] + " showed \"" + seen + "\", not \"" + wanted + "\", within " + line.args[1] + " s", false;
}

// Milliseconds since the process started, from the kernel's own record of its start.
double UptimeMs() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command name (which may hold spaces) start after the last ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long startTicks = 0;
  // Counting starts at 3 because the process id and the command name are fields 1 and 2. Field 22
  // is the start time in clock ticks since boot.
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) startTicks = std::stoull(field);
  std::ifstream uptime("/proc/uptime");
  double sinceBoot = 0;
  uptime >> sinceBoot;
  // Ticks become seconds before the subtraction: a start at 5000 ticks with 100 ticks a second is
  // 50 s, so an uptime of 52.5 s gives 2500 ms.
  return (sinceBoot - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// Resident memory in kB, found by reading the first word of each status line; 0 if the entry can't
// be read.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") return status >> value ? value : 0;
    // Skips the rest of the line, so that the next read lands on a key.
    status.ignore(256, '\n');
  }
  return 0;
}

}  // namespace

// Writes the open windows, the nickname and the number of saves on one line. Without a menu
// controller it still prints, with "none" for the windows.
void ReportMenu(std::ostream& out) {
  MenuController* menu = MenuController::Instance();
  out << "menu: windows open:";
  int open = 0;
  if (menu) {
    // Goes by each window's own active flag, unlike PrintRows, which asks for the state in the
    // hierarchy.
    for (const auto& window : menu->listWindows)
      if (engine::GameObject* object = window.Get(); object && object->activeSelf()) {
        out << " " << object->name;
        ++open;
      }
  }
  if (open == 0) out << " none";
  // The nickname part is left out when the input field isn't found.
  if (auto* field = engine::UIPath::Find<engine::InputField>("Menu/NewGame/Name", true)) out << "; nickname \"" << field->text() << "\"";
  out << "; " << SaveSystem::listSaves.stateList.size() << " saves\n";
}

// Runs during static initialisation through kCommandsRegistered below; the static flag turns
// further calls into no-ops.
void RegisterMenuCommands() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScriptRunner::Register("menu", {0, 0, "menu", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                    ReportMenu(c.Out());
                                    return true;
                                  }});
  // WaitText reads its first two arguments without checking how many there are, so it depends on
  // the minimum of 3 given here.
  ScriptRunner::Register("waittext", {3, -1, "waittext <widget path> <seconds> <text>", WaitText});
  ScriptRunner::Register("firststart", {0, 0, "firststart", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                          // A negative level means no choice was made in this run;
                                          // the command still succeeds.
                                          if (QualityProbe::chosenLevel < 0) {
                                            c.Out() << "first start: no quality chosen in this run\n";
                                            return true;
                                          }
                                          char line[160];
                                          std::snprintf(line, sizeof line, "first start: quality %d (%s), %.1f ms a frame in the menu\n",
                                                        QualityProbe::chosenLevel,
                                                        engine::QualitySettings::LevelName(QualityProbe::chosenLevel),
                                                        QualityProbe::chosenSeconds * 1000.0);
                                          c.Out() << line;
                                          return true;
                                        }});
  ScriptRunner::Register("uptime", {0, 0, "uptime", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                      // Both figures are cut, not rounded: 204799 kB prints as 199
                                      // MB.
                                      c.Out() << "uptime " << static_cast<long>(UptimeMs()) << " ms, resident "
                                              << ResidentKb() / 1024 << " MB\n";
                                      return true;
                                    }});
  ScriptRunner::Register("rows", {0, 0, "rows", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                    PrintRows(c.Out());
                                    return true;
                                  }});
}

// Known before any scene loads, so a script naming them checks cleanly.
const bool kCommandsRegistered = (RegisterMenuCommands(), true);

}  // namespace spacetd
