// A C# program compiled with Mono's mcs, for tests that exchange files with .NET itself.
#pragma once
#include <string>
#include <vector>

namespace spacetd::test {

struct CommandResult {
  int exitCode = -1;
  std::string output;  // standard output and error together
};

/// Runs a shell command and collects what it prints.
CommandResult RunCommand(const std::string& command);
/// The text as one shell word.
std::string ShellQuoted(const std::string& text);

/// Compiles the sources into `<assembly>.exe` in a temporary folder (removed again with the tool).
/// The assembly's name matters: BinaryFormatter looks classes up under the library name a file
/// gives, so a tool reading the game's files is named after the game's library.
class MonoTool {
 public:
  MonoTool(const std::vector<std::string>& sources, const std::string& assembly);
  ~MonoTool();
  MonoTool(const MonoTool&) = delete;
  MonoTool& operator=(const MonoTool&) = delete;

  /// Why the tool cannot run (Mono missing, the compiler failed), or empty.
  const std::string& Problem() const { return problem_; }
  CommandResult Call(const std::string& arguments) const;

 private:
  std::string folder_;
  std::string exe_;
  std::string problem_;
};

}  // namespace spacetd::test
