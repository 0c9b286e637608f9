// NetAmmoItem.
#include "multiplayer/NetAmmoItem.h"

#include "multiplayer/SyncedList.h"
#include "platform/engine/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"

namespace spacetd {

namespace {
// Longer than any rocket's life: a look-alike in flight is never taken for another.
constexpr float kInFlightSeconds = 100;
}  // namespace

void NetAmmoItem::Awake() {
  meshes.clear();
  for (engine::MeshRenderer* mesh : GetComponentsInChildren<engine::MeshRenderer>(true)) meshes.push_back(mesh);
  if (!trail) trail = GetComponentInChildren<engine::TrailRenderer>(true);
}

void NetAmmoItem::OnEnable() {
  m_NetPosition = m_NetPrevPosition = transform()->position();
  m_NetRotation = transform()->rotation();
  m_Speed = initialSpeed;
  m_Direction = transform()->forward() * initialSpeed;
  disableTime = engine::Time::time() + kInFlightSeconds;
  if (engine::TrailRenderer* t = trail.Get()) t->Clear();
  ShowMeshes(true);
}

bool NetAmmoItem::Reusable(float now) const { return !gameObject()->activeSelf() || now > disableTime; }

void NetAmmoItem::Apply(const AmmoData& record) {
  ammoData = record;
  m_NetPrevPosition = m_NetPosition;
  m_NetPosition = record.pos;
  m_NetRotation = record.rotation;
  m_Direction = (m_NetPosition - m_NetPrevPosition) * kReports;
  m_Speed = engine::Vec3::Magnitude(m_Direction);
}

void NetAmmoItem::Step(float age) {
  engine::Transform& t = *transform();
  t.SetPosition(MirrorSmoothing::StepPosition(t.position(), m_NetPosition, m_Direction, age));
  t.SetRotation(MirrorSmoothing::StepRotation(t.rotation(), m_NetRotation));
}

void NetAmmoItem::End(float now) {
  engine::TrailRenderer* t = trail.Get();
  if (!t) {
    disableTime = now;
    gameObject()->SetActive(false);
    return;
  }
  // The trail fades where the rocket stopped.
  disableTime = now + t->time;
  ShowMeshes(false);
}

void NetAmmoItem::ShowMeshes(bool show) {
  for (const auto& entry : meshes)
    if (engine::MeshRenderer* mesh = entry.Get()) mesh->SetEnabled(show);
}

}  // namespace spacetd
