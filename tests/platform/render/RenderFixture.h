// A fresh world and render state for each render test.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/RenderSystem.h"

namespace rendertest {

using namespace engine;

// Resets the engine's static state before each test and gives RenderSystem a new
// NullRenderBackend, which tests read afterwards to see what was drawn. The backend is installed
// after RenderSystem::Reset, so that the reset cannot undo it. Run advances the world in equal
// frames.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    SceneManager::Reset();
    RenderSystem::Reset();
    ModelLibrary::Clear();
    ModelLibrary::SetRoot(SPACETD_SOURCE_DIR "/assets");
    Screen::width = 800;
    Screen::height = 600;
    backend = std::make_shared<NullRenderBackend>();
    RenderSystem::SetBackend(backend);
  }
  void TearDown() override {
    World::Reset();
    RenderSystem::Reset();
  }

  /// Frames of `dt` until `seconds` have passed.
  static void Run(double seconds, double dt) {
    // Adding 0.5 rounds to the nearest count. 0.6 / 0.1 comes out just under 6 in floating point
    // and would otherwise be cut to 5 frames.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) World::Frame(dt);
  }

  std::shared_ptr<NullRenderBackend> backend;
};

// The tolerance applies to each axis by itself, not to the distance between the points.
inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace rendertest
