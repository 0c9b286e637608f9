// The device id file under the rule every kept file follows (what cannot be read is kept aside,
// never written over), and writes that replace nothing but a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "host/Host.h"
#include "platform/engine/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/StorageTestFolder.h"

namespace spacetd {
namespace {

namespace fs = std::filesystem;

// lstat looks at the path itself, so a link to a pipe gives false here, and so does a missing
// path.
bool IsPipe(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

class DeviceIdFileTest : public ::testing::Test {
 protected:
  // LoadOrCreateDeviceId takes no path, so the data folder's root has to point at this test's own
  // folder before the test body runs.
  void SetUp() override {
    engine::DataFolder::SetRoot(folder_.Path());
    engine::AtomicFile::ResetForTests();
  }
  void TearDown() override {
    engine::AtomicFile::ResetForTests();
    engine::DataFolder::SetRoot("");
  }
  std::string File(const std::string& name) const { return folder_.File(name); }
  engine::testing::TempFolder folder_;
};

TEST_F(DeviceIdFileTest, WhatCannotBeUsedIsKeptAsideAndANewIdWritten) {
  const std::string id = File("device-id");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // The link case matters because a plain open of a pipe for reading can block until a writer
  // appears, which would hang the test. Its mkfifo can succeed only once, as nothing in the loop
  // removes "node".
  const Case cases[] = {
      {"not an id", [&] { engine::testing::WriteText(id, "hello\n"); }},
      {"a folder", [&] { fs::create_directory(id); }},
      {"a link to a pipe", [&] {
         ASSERT_EQ(mkfifo(File("node").c_str(), 0600), 0);
         fs::create_symlink(File("node"), id);
       }},
      {"too big", [&] { engine::testing::WriteText(id, std::string(4096, 'a')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both names are cleared so that a copy kept for an earlier case cannot satisfy this one's
    // check. remove_all deletes a link and not its target, so the pipe survives for the check
    // after the loop.
    fs::remove_all(id);
    fs::remove_all(File("device-id.bad"));
    c.make();
    engine::LogCapture log;
    const std::string made = Host::LoadOrCreateDeviceId();
    EXPECT_EQ(made.size(), 32u);
    EXPECT_TRUE(fs::exists(File("device-id.bad")) || fs::is_symlink(File("device-id.bad")));
    EXPECT_TRUE(log.Contains("could not be used"));
    // symlink_status does not follow links, so a link left in place fails here even if it leads to
    // a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(id)));
    // The file holds the 32 characters of the id and a newline, 33 bytes in all.
    EXPECT_EQ(engine::testing::ReadText(id), made + "\n");
    // The next start reads it back.
    EXPECT_EQ(Host::LoadOrCreateDeviceId(), made);
  }
  EXPECT_TRUE(IsPipe(File("node"))) << "the pipe behind the link is left as it was";
}

TEST_F(DeviceIdFileTest, AWriteReplacesOnlyARegularFileAtTheEndOfItsLink) {
  ASSERT_EQ(mkfifo(File("node").c_str(), 0600), 0);
  fs::create_symlink(File("node"), File("linked"));
  fs::create_directory(File("folder"));
  std::string error;
  EXPECT_FALSE(engine::AtomicFile::Write(File("linked"), "x", &error));
  EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(IsPipe(File("node")));
  // Here the pipe is named directly, so the refusal cannot depend on a link being followed first.
  EXPECT_FALSE(engine::AtomicFile::Write(File("node"), "x", &error));
  EXPECT_TRUE(IsPipe(File("node")));
  EXPECT_FALSE(engine::AtomicFile::Write(File("folder"), "x", &error));
  EXPECT_TRUE(fs::is_directory(File("folder")));
  // A link to a regular file is still written where it points.
  engine::testing::WriteText(File("target"), "old");
  fs::create_symlink(File("target"), File("link-to-file"));
  // The new text has to land in "target" while the link stays a link. A write that renamed its new
  // file over the link's own path would leave "old" in the target.
  EXPECT_TRUE(engine::AtomicFile::Write(File("link-to-file"), "new", &error)) << error;
  EXPECT_EQ(engine::testing::ReadText(File("target")), "new");
  EXPECT_TRUE(fs::is_symlink(File("link-to-file")));
}

}  // namespace
}  // namespace spacetd
