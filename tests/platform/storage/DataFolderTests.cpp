// DataFolder: the --data-dir root, the XDG default, and creating folders.
#include "platform/storage/DataFolder.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/storage/StorageTestFolder.h"

namespace engine {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

// Checks which folder DataFolder picks and that the folder exists afterwards. A root given to
// SetRoot is used directly, and with none the path follows XDG_DATA_HOME or else HOME. The root is
// static, so each test clears it at the end, or the test of the default would see a root left by
// another.
class DataFolderTest : public ::testing::Test {
 protected:
  void TearDown() override { DataFolder::SetRoot(""); }
  TempFolder folder_;
};

TEST_F(DataFolderTest, GivenRootIsCreatedWithItsParents) {
  const std::string root = folder_.File("a/b/data");
  // The trailing slash must be dropped, or File would give a double one.
  DataFolder::SetRoot(root + "/");
  EXPECT_EQ(DataFolder::Path(), root);
  EXPECT_TRUE(std::filesystem::is_directory(root));
  EXPECT_EQ(DataFolder::File("prefs.json"), root + "/prefs.json");
}

TEST_F(DataFolderTest, DefaultFollowsXdgDataHome) {
  const std::string home = folder_.File("home");
  const std::string xdg = folder_.File("xdg");
  struct Case {
    std::optional<std::string> xdgDataHome;  // nullopt: unset
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, home + "/.local/share/spacetd"},
      {"", home + "/.local/share/spacetd"},
      // A relative XDG_DATA_HOME is not to be used.
      {"relative/data", home + "/.local/share/spacetd"},
      {xdg, xdg + "/spacetd"},
  };
  // Asking for the path creates the folder, so HOME points into the temporary folder to keep the
  // user's own untouched.
  ScopedEnvironment homeVariable("HOME", home.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgDataHome.value_or("(unset)"));
    // Lives for one pass of the loop, so no case sees the value of the one before.
    ScopedEnvironment xdgVariable("XDG_DATA_HOME", c.xdgDataHome ? c.xdgDataHome->c_str() : nullptr);
    EXPECT_EQ(DataFolder::Path(), c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
  }
}

TEST_F(DataFolderTest, EnsureFolderReportsFileInTheWay) {
  testing::StorageLogCapture log;
  testing::WriteText(folder_.File("taken"), "a file");
  EXPECT_FALSE(DataFolder::EnsureFolder(folder_.File("taken")));
  EXPECT_FALSE(DataFolder::EnsureFolder(folder_.File("taken/below")));
  EXPECT_TRUE(log.Contains(folder_.File("taken")));
  EXPECT_TRUE(DataFolder::EnsureFolder(folder_.File("fresh/deeper")));
  // A folder that already exists counts as success.
  EXPECT_TRUE(DataFolder::EnsureFolder(folder_.File("fresh/deeper")));
}

}  // namespace
}  // namespace engine
