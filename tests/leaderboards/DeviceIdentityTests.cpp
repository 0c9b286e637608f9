// The device's leaderboard id: never with a "_" (entries are split on it), and where the
// platform gives none, one random id per install kept in the protected store.
#include "LeaderboardFixture.h"
#include "core/DeviceIdentity.h"
#include "platform/engine/Application.h"

namespace spacetd::test {
namespace {

using DeviceIdentityTest = LeaderboardTest;

TEST_F(DeviceIdentityTest, WithoutAUsablePlatformIdEachInstallGetsItsOwnLettersAndDigits) {
  std::vector<std::string> ids;
  for (const char* platform : {"n/a", "", "NNXWSBW_OQ", "a b"}) {
    engine::Application::deviceUniqueIdentifier = platform;
    ids.push_back(DeviceIdentity::PlayerId());
    EXPECT_TRUE(DeviceIdentity::IsUsable(ids.back())) << ids.back();
    EXPECT_EQ(ids.back().find('_'), std::string::npos);
  }
  // One id for the install, also after the store is read again from its file.
  engine::ProtectedPrefs::Reset();
  engine::Application::deviceUniqueIdentifier = "n/a";
  ids.push_back(DeviceIdentity::PlayerId());
  for (const std::string& id : ids) EXPECT_EQ(id, ids[0]);
  // Another install (its own data folder) gets another id.
  const std::string other = std::filesystem::temp_directory_path() / "spacetd-other-install";
  std::filesystem::create_directories(other);
  engine::DataFolder::SetRoot(other);
  engine::ProtectedPrefs::Reset();
  EXPECT_NE(DeviceIdentity::PlayerId(), ids[0]);
  engine::ProtectedPrefs::Reset();
  std::filesystem::remove_all(other);

  engine::Application::deviceUniqueIdentifier = "0123456789abcdef";
  EXPECT_EQ(DeviceIdentity::PlayerId(), "0123456789abcdef");
}

}  // namespace
}  // namespace spacetd::test
