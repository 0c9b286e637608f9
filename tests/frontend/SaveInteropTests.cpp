// Save files exchanged with .NET itself: Mono's BinaryFormatter writes save lists that the game
// must read field for field, and reads back what the game writes. The C# side is mono/SaveTool.cs,
// compiled with mcs once per test process.
#include <gtest/gtest.h>

#include <filesystem>

#include "FrontendFixture.h"
#include "SaveSamples.h"
#include "support/MonoTool.h"

namespace spacetd::test {
namespace {

// Named after the game's library, so BinaryFormatter finds the classes under the library name
// the game writes.
const MonoTool& MonoSaveTool() {
  static const std::string sources = std::string(SPACETD_SOURCE_DIR) + "/tests/frontend/mono/";
  static const MonoTool tool({sources + "SaveClasses.cs", sources + "SaveTool.cs"}, "SpaceTD");
  return tool;
}

class SaveInteropTest : public FrontendTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    if (!MonoSaveTool().Problem().empty()) GTEST_FAIL() << MonoSaveTool().Problem();
  }

  // The sample as the C# side holds it, printed by C#.
  std::string DotNetText() const {
    CommandResult printed = MonoSaveTool().Call(std::string("print ") + GetParam());
    EXPECT_EQ(printed.exitCode, 0) << printed.output;
    return printed.output;
  }
};

TEST_P(SaveInteropTest, WeReadEveryFieldDotNetWrote) {
  std::string path = File("saves.bin");
  CommandResult written = MonoSaveTool().Call(std::string("write ") + GetParam() + " " + ShellQuoted(path));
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

  CommandResult read = MonoSaveTool().Call("read " + ShellQuoted(path));
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, DotNetText());
}

INSTANTIATE_TEST_SUITE_P(Lists, SaveInteropTest, ::testing::Values("full", "single", "empty"));

}  // namespace
}  // namespace spacetd::test
