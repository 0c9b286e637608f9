// PlayerSettings: the settings the battle itself reads: how finger drags move the aim, the aim
// camera's view and joystick, and the bloom strength. The settings record (SettingsFlat) holds
// them under the same names, and loads, saves and applies them.
#pragma once

namespace spacetd {

struct PlayerSettings {
  /// Factor on finger drags that move the aim cursor.
  static inline float Sensitivity = 1;
  /// First-person view of the aim camera.
  static inline bool FPS = false;
  /// The first-person joystick stays where it is.
  static inline bool FixedJoystick = true;
  /// Bloom strength of the main camera; 0 switches bloom off.
  static inline float Bloom = 3.0f;
};

}  // namespace spacetd
