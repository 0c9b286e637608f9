// Save files exchanged with .NET itself: Mono's BinaryFormatter writes save lists that the game
// must read field for field, and reads back what the game writes. The C# side is mono/SaveTool.cs,
// compiled with mcs once per test process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "FrontendFixture.h"
#include "SaveSamples.h"

namespace spacetd::test {
namespace {

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

CommandResult Run(const std::string& command) {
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

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The tool's assembly is named after the game's library, so BinaryFormatter finds the save
// classes under the library name the game writes.
class MonoSaveTool {
 public:
  static MonoSaveTool& Get() {
    static MonoSaveTool tool;
    return tool;
  }
  const std::string& Problem() const { return problem_; }
  CommandResult Call(const std::string& arguments) const {
    return Run("mono " + Quoted(exe_) + " " + arguments);
  }

 private:
  MonoSaveTool() {
    if (Run("command -v mcs && command -v mono").exitCode != 0) {
      problem_ = "mcs and mono are not installed (Debian: mono-devel)";
      return;
    }
    char pattern[] = "/tmp/spacetd-mono-XXXXXX";
    if (!mkdtemp(pattern)) {
      problem_ = "no temporary folder";
      return;
    }
    folder_ = pattern;
    exe_ = folder_ + "/SpaceTD.exe";
    std::string sources = std::string(SPACETD_SOURCE_DIR) + "/tests/frontend/mono/";
    CommandResult compiled = Run("mcs -nologo -out:" + Quoted(exe_) + " " + Quoted(sources + "SaveClasses.cs") + " " +
                                 Quoted(sources + "SaveTool.cs"));
    if (compiled.exitCode != 0) problem_ = "mcs failed:\n" + compiled.output;
  }
  ~MonoSaveTool() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  std::string folder_;
  std::string exe_;
  std::string problem_;
};

class SaveInteropTest : public FrontendTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    if (!MonoSaveTool::Get().Problem().empty()) GTEST_FAIL() << MonoSaveTool::Get().Problem();
  }

  // The sample as the C# side holds it, printed by C#.
  std::string DotNetText() const {
    CommandResult printed = MonoSaveTool::Get().Call(std::string("print ") + GetParam());
    EXPECT_EQ(printed.exitCode, 0) << printed.output;
    return printed.output;
  }
};

TEST_P(SaveInteropTest, WeReadEveryFieldDotNetWrote) {
  std::string path = File("saves.bin");
  CommandResult written = MonoSaveTool::Get().Call(std::string("write ") + GetParam() + " " + Quoted(path));
  ASSERT_EQ(written.exitCode, 0) << written.output;

  PlayerStateList read = PlayerStateList::LoadFromFile(path);
  ASSERT_FALSE(Exists("saves.bin.bad")) << "the file .NET wrote was not readable";
  std::string expected = DotNetText();
  EXPECT_EQ(SavePrinter::Print(read), expected);
  // The C++ samples are the C# ones, so the next test compares like with like.
  EXPECT_EQ(SavePrinter::Print(SampleList(GetParam())), expected);
}

TEST_P(SaveInteropTest, DotNetReadsEveryFieldWeWrote) {
  std::string path = File("saves.bin");
  ASSERT_TRUE(SampleList(GetParam()).SaveToFile(path));

  CommandResult read = MonoSaveTool::Get().Call("read " + Quoted(path));
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, DotNetText());
}

INSTANTIATE_TEST_SUITE_P(Lists, SaveInteropTest, ::testing::Values("full", "single", "empty"));

}  // namespace
}  // namespace spacetd::test
