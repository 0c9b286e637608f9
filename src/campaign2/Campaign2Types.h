// The second campaign's enumerations; their numbers are stored in saves and compared by value.
#pragma once

namespace spacetd {

enum class ECampaignMode { None = 0, Warp = 1, Battle = 2 };
enum class ECameraMode { None = 0, Ship = 1, Turret = 2 };
enum class EEndType { None = 0, Win = 1, Defeat = 2 };
/// The ship's current edit widget.
enum class EWidgetType { None = 0, Turret = 1, AI = 2, Module = 3, Palette = 4, Power = 5 };
enum class EModuleType { Forward = 0, Middle = 1, Back = 2 };
/// A turret spot's size class.
enum class ETurretPrefab { Small = 0, Medium = 1, Large = 2 };
/// The side of the ship a spot's turret guards.
enum class EEnemySide { None = 0, Left = 1, Right = 2, ForwardAngle = 3, UpAngle = 4, Top = 5, Bottom = 6 };

}  // namespace spacetd
