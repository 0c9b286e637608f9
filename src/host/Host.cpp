// Host.
#include "host/Host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "frontend/SceneIndex.h"
#include "host/RunReport.h"
#include "host/RunTrace.h"
#include "host/ScriptRunner.h"
#include "host/UIScriptCommands.h"
#include "leaderboards/DreamloSettings.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/http/HttpClient.h"
#include "platform/math/Random.h"
#include "platform/math/Saturate.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Resources.h"
#include "platform/storage/StorageLog.h"

namespace spacetd {

namespace {
// Prepares the platform in Boot, then plays a headless run from RunHeadless: script loaded, scene
// loaded, script run, remaining time run, report printed, Shutdown. Boot has to come first, since
// it registers the commands that loading a script looks up. HeadlessContext is how script commands
// move the world: it turns seconds into frames of one fixed length and stops early once a quit is
// requested. The device id lives in the data folder, so Boot chooses and locks that folder before
// it reads the id.
class HeadlessContext : public ScriptContext {
 public:
  HeadlessContext(double frameSeconds, std::ostream& out) : frameSeconds_(frameSeconds), out_(out) {}
  void RunFrames(int count) override {
    for (int i = 0; i < count && !engine::Application::quitRequested(); ++i) engine::World::Frame(frameSeconds_);
  }
  void RunSeconds(double seconds) override {
    // Rounds to the nearest frame: at 60 frames a second 0.5 s gives 30 frames, and 0.005 s (0.3
    // of a frame) gives none.
    int frames = engine::SaturatingCast<int>(seconds / frameSeconds_ + 0.5);
    RunFrames(frames);
  }
  std::ostream& Out() override { return out_; }

 private:
  double frameSeconds_;
  std::ostream& out_;
};

// Keeps a second Boot from adding the loop hooks twice.
bool bootedHooks = false;
// A device id is 32 hex digits and a line break: a bigger file is not one.
constexpr size_t kMaxDeviceIdBytes = 256;

std::string NewDeviceId() {
  // Drawn from the system's random source, not engine::Random, so the game's seed has no say in
  // the id.
  std::random_device device;
  std::string id;
  const char* hex = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) id += hex[device() % 16];
  return id;
}
}  // namespace

std::string Host::LoadOrCreateDeviceId() {
  std::string path = engine::DataFolder::File("device-id");
  std::string readError;
  if (auto existing = engine::AtomicFile::Read(path, &readError, kMaxDeviceIdBytes)) {
    std::string id = *existing;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    // Exactly 32 lower-case hex digits count as an id; capitals or a trailing space make the file
    // unusable.
    if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) return id;
    readError = "it does not hold a device id";
  }
  // Whatever is there and cannot be used (unreadable, not a file, not an id) is kept aside, never
  // written over; when it cannot be moved, the new id is used for this run only.
  std::error_code ec;
  // symlink_status looks at a link itself, so a link to a missing file still counts as something
  // there.
  const bool there = std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
  // A folder that cannot be written keeps what it holds; the new id lasts this run.
  if (engine::DataFolder::ReadOnly()) return NewDeviceId();
  if (there) {
    std::string keptAs;
    if (engine::AtomicFile::MoveAside(path, ".bad", &keptAs))
      engine::Log::Warning("Device id file " + path + " could not be used (" + readError + "); kept as " + keptAs);
    else
      engine::Log::Warning("Device id file " + path + " could not be used (" + readError +
                           ") nor kept aside; a new id is used for this run only");
  }
  const std::string id = NewDeviceId();
  std::string error;
  if (!engine::AtomicFile::Write(path, id + "\n", &error)) engine::Log::Warning("Device id not stored: " + error);
  return id;
}

void Host::Boot(const HostOptions& options) {
  // Set first, so storage warnings from the steps below reach the log.
  engine::SetStorageLogSink([](const std::string& line) { engine::Log::Warning(line); });
  engine::DataFolder::SetRoot(options.dataDir);
  // Two games writing one folder would each overwrite the other's saves: the second one stops.
  std::string lockError;
  if (!engine::DataFolder::Lock(lockError)) {
    std::cerr << "spacetd: " << lockError << "; exiting without touching it\n";
    // Code 3 stands apart from RunHeadless's 1 (scene) and 2 (script).
    std::exit(3);
  }
#ifdef SPACETD_ASSETS_DIR
  engine::Resources::SetDefaultRoot(SPACETD_ASSETS_DIR);
#endif
  // Models and sound recipes live in the same assets folder as every other resource.
  engine::ModelLibrary::SetRoot(engine::Resources::Root());
  engine::SoundLibrary::SetRoot(engine::Resources::Root());
  // A given seed wins; without one a headless run takes 1 and so repeats, while a window run draws
  // a fresh seed.
  unsigned seed = options.seed ? *options.seed : (options.headless ? 1u : std::random_device()());
  engine::Random::InitState(seed);
  engine::Application::deviceUniqueIdentifier = LoadOrCreateDeviceId();
  engine::PlayerPrefs::Load();
  DreamloSettings::Load();
  if (!bootedHooks) {
    bootedHooks = true;
    engine::World::AddHook(engine::EPhase::FrameStart, -100, [] { engine::HttpClient::Poll(); });
    engine::World::AddHook(engine::EPhase::FrameEnd, 1000, [] { engine::PlayerPrefs::Flush(); });
  }
  RegisterCoreScriptCommands();
  RegisterUIScriptCommands();
}

void Host::Shutdown() {
  // Quit goes first so that preferences components change while being told of the end are still
  // saved.
  engine::World::Quit();
  engine::PlayerPrefs::Save();
  engine::HttpClient::Shutdown();
}

int Host::RunHeadless(const HostOptions& options, std::ostream& out) {
  ScriptRunner script;
  std::string error;
  if (!options.script.empty() && !script.LoadFile(options.script, error)) {
    std::cerr << error << "\n";
    return 2;
  }
  int scene = options.demo ? kDemoSceneIndex : options.scene;
  // Installed before the scene loads, so the trace counts from the first fixed step.
  if (options.trace) RunTrace::Install();
  if (!engine::SceneManager::LoadScene(scene)) {
    std::cerr << engine::SceneManager::lastError() << "\n";
    return 1;
  }
  HeadlessContext context(1.0 / options.frameRate, out);
  if (!options.script.empty() && !script.Run(context, error)) {
    std::cerr << error << "\n";
    Shutdown();
    return 2;
  }
  // Without --seconds a run with no script lasts 10 s, and a run with a script ends when the
  // script does.
  double seconds = options.seconds ? *options.seconds : (options.script.empty() ? 10.0 : 0.0);
  context.RunSeconds(seconds);
  // Reported before Shutdown, while the scene is still the active one.
  ReportRun(out);
  if (options.trace) RunTrace::Report(out);
  Shutdown();
  return 0;
}

}  // namespace spacetd
