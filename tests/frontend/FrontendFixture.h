// Shared set-up of the front-end tests: a fresh data folder and a new run for every test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/ZLog.h"
#include "frontend/LanguageManager.h"
#include "frontend/SaveSystem.h"
#include "frontend/SettingsFlat.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Application.h"
#include "platform/engine/World.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd::test {

class FrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/spacetd-frontend-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    engine::DataFolder::SetRoot(dataDir);
    engine::Application::SetSystemLanguage(engine::ESystemLanguage::English);
    NewRun();
  }

  void TearDown() override {
    engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::None);
    NewRun();
    engine::DataFolder::SetRoot("");
    std::filesystem::remove_all(dataDir);
  }

  /// Forgets everything held in memory, as a restart of the game would; the files stay.
  static void NewRun() {
    engine::World::Reset();
    engine::AudioSystem::Reset();
    engine::PlayerPrefs::Reset();
    SaveSystem::Reset();
    SettingsFlat::Reset();
    LanguageManager::Reset();
    ZLog::Reset();
  }

  std::string File(const std::string& name) const { return dataDir + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

  std::string dataDir;
};

}  // namespace spacetd::test
