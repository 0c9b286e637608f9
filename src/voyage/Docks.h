// Docks of the voyage's carriers. A carrier (the shared ship, a derelict) holds a ShipDock: a set
// of docks, each a short path of points in the carrier's own frame, point 0 the inner end and the
// last point the outer end. A dropship's ShipDocker remembers the dock it leaves and the dock it
// is granted, and which carrier it flies from and to. A dock is busy from the moment a dropship
// takes it until that dropship frees it.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace engine {
class JsonReader;
}

namespace spacetd {

class ShipDock;

/// One dock of a carrier.
class DockData {
 public:
  bool IsBusy = false;
  std::string name;
  std::vector<engine::Vector3> points;
  /// Bound when the carrier wakes.
  ShipDock* shipDock = nullptr;
  engine::Transform* shipTransform = nullptr;

  /// The path point `index` in world space.
  engine::Vector3 GetPosition(int index) const;
  int GetPointsCount() const { return static_cast<int>(points.size()); }
  bool HasNextPoint(int index) const { return index < GetPointsCount(); }
  engine::Vector3 ExitPosition() const { return GetPosition(0); }
  engine::Vector3 EnterPosition() const { return GetPosition(GetPointsCount() - 1); }
  engine::Quaternion ExitRotation() const;
  engine::Vector3 GetOutDirection() const;
  engine::Vector3 GetInDirection() const { return -GetOutDirection(); }
  void SetBusy() { IsBusy = true; }
  void SetFree() { IsBusy = false; }

 private:
  engine::Quaternion CarrierRotation() const;
};

class ShipDocker;

class ShipDock : public engine::Component {
  ENGINE_COMPONENT(ShipDock)
 public:
  /// A dropship reached one of these docks.
  engine::Event<> OnDocked;
  float dockDistance = 50;
  /// A dropship that docks here while undocking is refused stays docked, out of sight.
  bool checkExit = false;
  std::vector<DockData> dockList;

  bool AllowUndock() const { return allowUndock_; }
  void SetAllowUndock(bool allow) { allowUndock_ = allow; }
  bool CheckExit() const { return checkExit; }

  /// The dock whose enter position is nearest `position` (the first of equals); none without docks.
  DockData* GetNearestDock(const engine::Vector3& position);
  /// The same among the free docks, measured from the dropship; none when all are busy.
  DockData* RequestDock(const ShipDocker& docker);
  /// The point `dockDistance` from the carrier towards `shipPosition`.
  engine::Vector3 GetWaitPoint(const engine::Vector3& shipPosition) const;
  void Docked() { OnDocked.Invoke(); }
  /// Reads a list of docks, each {"name": "Left", "points": [[x, y, z], ...]} with at least two points.
  static std::vector<DockData> ReadDocks(const engine::JsonReader& reader, const std::string& field);
  /// Binds the docks to this carrier (also done on waking).
  void Bind();

  void Awake() override { Bind(); }
  void OnEnable() override { allowUndock_ = true; }

 private:
  bool allowUndock_ = true;
};

class ShipDocker : public engine::Component {
  ENGINE_COMPONENT(ShipDocker)
 public:
  DockData* ExitPoint = nullptr;
  DockData* EnterPoint = nullptr;
  engine::Ref<ShipDock> fromDock, toDock;

  void SetStartPoint(DockData* dock) { ExitPoint = dock; }
  void SetDestination(ShipDock* from, ShipDock* to) {
    fromDock = from;
    toDock = to;
  }
  /// Takes the granted dock and marks it busy.
  void SetEnterPoint(DockData* dock);
  /// Marks the dock left free and forgets it.
  void FreeExitDock();
  /// The way back: the dock it is in becomes the one it leaves, the carriers change places.
  void SwapDocks();
  ShipDock* ToDock() const { return toDock.Get(); }
  ShipDock* FromDock() const { return fromDock.Get(); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace spacetd
