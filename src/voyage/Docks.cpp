// DockData, ShipDock, ShipDocker.
#include "voyage/Docks.h"

#include "platform/storage/JsonReader.h"

namespace spacetd {

// [SECTION] One dock

engine::Quaternion DockData::CarrierRotation() const {
  // Without a carrier there is no rotation, so the points and directions are used as they stand.
  return shipTransform ? shipTransform->rotation() : engine::Quat::Identity;
}

engine::Vector3 DockData::GetPosition(int index) const {
  // Must come before the clamp, which would turn the index into -1 on an empty list.
  if (points.empty()) return shipTransform ? shipTransform->position() : engine::Vector3(0, 0, 0);
  if (index < 0) index = 0;
  // Out-of-range indices stop at the ends: with three points, 7 gives the last and -1 the first.
  if (index >= GetPointsCount()) index = GetPointsCount() - 1;
  engine::Vector3 local = points[static_cast<size_t>(index)];
  if (!shipTransform) return local;
  return shipTransform->position() + CarrierRotation() * local;
}

// Points from the inner end toward the next point. The result is not normalized: its length is
// that of the first segment.
engine::Vector3 DockData::GetOutDirection() const {
  if (points.size() < 2) return CarrierRotation() * engine::Vector3(0, 0, 1);
  return CarrierRotation() * (points[1] - points[0]);
}

engine::Quaternion DockData::ExitRotation() const {
  if (points.size() < 2) return CarrierRotation();
  // Along the path in the carrier's frame, with the carrier's up.
  return CarrierRotation() * engine::Quat::LookRotation(points[1] - points[0], engine::Vector3(0, 1, 0));
}

// [SECTION] The carrier's docks

std::vector<DockData> ShipDock::ReadDocks(const engine::JsonReader& reader, const std::string& field) {
  std::vector<DockData> docks;
  for (const engine::JsonReader& entry : reader.Array(field)) {
    DockData dock;
    // Unnamed docks are numbered from one by their place in the list.
    dock.name = entry.String("name", "Dock " + std::to_string(docks.size() + 1));
    for (const engine::JsonReader& point : entry.RequiredArray("points")) {
      std::vector<float> v = point.Json().get<std::vector<float>>();
      if (v.size() != 3) point.Fail("is not a point [x, y, z]");
      dock.points.emplace_back(v[0], v[1], v[2]);
    }
    // The exit direction is taken from the first two points, so one point is not enough.
    if (dock.points.size() < 2) entry.Fail("points", "needs at least two points, the inner end first");
    docks.push_back(dock);
  }
  if (docks.size() > 16) reader.Fail(field, "holds more than 16 docks");
  return docks;
}

// Gives each dock its carrier; until this runs, dock positions come out in the carrier's local
// frame.
void ShipDock::Bind() {
  for (DockData& dock : dockList) {
    dock.shipDock = this;
    dock.shipTransform = transform();
  }
}

// Busy docks count too, and a tie goes to the earlier one. The result is null only when there are
// no docks.
DockData* ShipDock::GetNearestDock(const engine::Vector3& position) {
  DockData* best = nullptr;
  float bestDistance = 0;
  for (DockData& dock : dockList) {
    float d = engine::Vec3::SqrMagnitude(dock.EnterPosition() - position);
    if (!best || d < bestDistance) {
      best = &dock;
      bestDistance = d;
    }
  }
  return best;
}

// Finds the nearest free dock but does not reserve it: SetEnterPoint does that, so call it before
// another ship asks. Null means that every dock is busy or there are none. The pointer leads into
// `dockList`, which must stay in place while a docker holds it.
DockData* ShipDock::RequestDock(const ShipDocker& docker) {
  engine::Vector3 from = docker.transform()->position();
  DockData* best = nullptr;
  float bestDistance = 0;
  for (DockData& dock : dockList) {
    if (dock.IsBusy) continue;
    float d = engine::Vec3::SqrMagnitude(dock.EnterPosition() - from);
    if (!best || d < bestDistance) {
      best = &dock;
      bestDistance = d;
    }
  }
  return best;
}

// The point lies `dockDistance` from the carrier on the line toward the ship. For a carrier at the
// origin, a ship at (0, 0, 300) and a distance of 100, it is (0, 0, 100).
engine::Vector3 ShipDock::GetWaitPoint(const engine::Vector3& shipPosition) const {
  engine::Vector3 here = transform()->position();
  engine::Vector3 towards = shipPosition - here;
  float length = engine::Vec3::Magnitude(towards);
  // A ship at the carrier's own position gives no direction, and dividing by the length would
  // fail.
  if (length < 1e-5f) return here;
  return here + towards / length * dockDistance;
}

// [SECTION] The dropship's docks

void ShipDocker::SetEnterPoint(DockData* dock) {
  EnterPoint = dock;
  // Marked at once, so RequestDock passes it over for other ships.
  if (dock) dock->SetBusy();
}

void ShipDocker::FreeExitDock() {
  if (ExitPoint) ExitPoint->SetFree();
  ExitPoint = nullptr;
}

// Only the roles change, so the dock just entered becomes the one to leave from; the busy marks
// stay as they are.
void ShipDocker::SwapDocks() {
  std::swap(ExitPoint, EnterPoint);
  std::swap(fromDock, toDock);
}

void ShipDocker::OnEnable() {
  // `ExitPoint` must be set before enabling, or the ship stays where it was.
  if (ExitPoint) transform()->SetPositionAndRotation(ExitPoint->ExitPosition(), ExitPoint->ExitRotation());
}

void ShipDocker::OnDisable() {
  // Both docks are released, so a ship disabled in mid-flight does not keep them busy.
  if (ExitPoint) ExitPoint->SetFree();
  if (EnterPoint) EnterPoint->SetFree();
  ExitPoint = EnterPoint = nullptr;
}

}  // namespace spacetd
