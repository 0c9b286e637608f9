// MonoTool: mcs once per tool, mono per call.
#include "support/MonoTool.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace spacetd::test {

// The output is read to its end before pclose, so a command that prints a lot cannot stall on a
// full pipe. The exit code stays -1 when popen fails or a signal ended the shell.
CommandResult RunCommand(const std::string& command) {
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

// A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

MonoTool::MonoTool(const std::vector<std::string>& sources, const std::string& assembly) {
  if (RunCommand("command -v mcs && command -v mono").exitCode != 0) {
    problem_ = "mcs and mono are not installed (Debian: mono-devel)";
    return;
  }
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/spacetd-mono-XXXXXX";
  if (!mkdtemp(pattern)) {
    problem_ = "no temporary folder";
    return;
  }
  folder_ = pattern;
  exe_ = folder_ + "/" + assembly + ".exe";
  std::string command = "mcs -nologo -out:" + ShellQuoted(exe_);
  for (const std::string& source : sources) command += " " + ShellQuoted(source);
  CommandResult compiled = RunCommand(command);
  if (compiled.exitCode != 0) problem_ = "mcs failed:\n" + compiled.output;
}

MonoTool::~MonoTool() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

// The arguments reach the shell unquoted so that one string can carry several; a caller quotes
// each with ShellQuoted where needed.
CommandResult MonoTool::Call(const std::string& arguments) const {
  return RunCommand("mono " + ShellQuoted(exe_) + " " + arguments);
}

}  // namespace spacetd::test
