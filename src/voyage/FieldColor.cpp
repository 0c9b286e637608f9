// FieldColor.
#include "voyage/FieldColor.h"

#include <algorithm>

#include "multiplayer/Network.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "voyage/EnviromentManager.h"

namespace spacetd {

namespace {
std::string ClientRoomName() {
  if (!Network::HasClient()) return {};
  const engine::NetRoom* room = Network::Client().CurrentRoom();
  return room ? room->name : std::string();
}
}  // namespace

int FieldColor::Seed(const std::string& roomName) {
  // Character codes: the name is UTF-8, so each character's code point is decoded first.
  int seed = 0;
  for (size_t i = 0; i < roomName.size();) {
    const auto lead = static_cast<unsigned char>(roomName[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + length > roomName.size()) length = 1;
    uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(roomName[i + k]);
      if ((next & 0xC0) != 0x80) {
        code = lead;
        length = 1;
        break;
      }
      code = (code << 6) | (next & 0x3F);
    }
    seed += static_cast<int>(code & 0xFF);
    i += length;
  }
  return seed;
}

void FieldColor::Awake() {
  if (!light) light = engine::World::FindObjectOfType<engine::Light>();
}

void FieldColor::LateUpdate() {
  // The nebula keeps its orientation while the camera turns.
  transform()->SetRotation(engine::Quat::Identity);
}

void FieldColor::OnEnable() {
  EnviromentManager::Room* room = EnviromentManager::room;
  const double now = room ? room->ServerTime() : 0.0;
  startTime = now;
  if (room && room->IsMaster()) {
    room->SetProperties({{c_startTime, startTime}});
  } else if (const engine::NetProperties* props = room ? room->Properties() : nullptr) {
    auto it = props->find(c_startTime);
    if (it != props->end()) startTime = it->second.AsDouble(it->second.AsFloat());
  }
  random.emplace(Seed(RoomName ? RoomName() : ClientRoomName()));
  blendsDone = 0;
  if (engine::Light* sun = light.Get()) prevLight = nextLight = sun->color;
  if (!nebulaColors.empty()) {
    SkyboxColor = nebulaColors[static_cast<size_t>(random->Next(static_cast<int>(nebulaColors.size())))];
    prevColor = nextColor = SkyboxColor;
  }
  StopRoutine(cycle_);
  cycle_ = nebulaColors.empty() ? engine::RoutineHandle{} : StartRoutine(Cycle(static_cast<float>(now - startTime)));
}

void FieldColor::OnDisable() {
  StopRoutine(cycle_);
  cycle_ = {};
}

void FieldColor::ApplyColors(float f) {
  f = std::clamp(f, 0.0f, 1.0f);
  SkyboxColor = f >= 1 ? nextColor : prevColor + (nextColor - prevColor) * f;
  if (auto sky = engine::RenderSettings::skybox) sky->SetColor("_Fog", SkyboxColor);
  engine::RenderSettings::fogColor = SkyboxColor;
  if (engine::Light* sun = light.Get()) sun->color = f >= 1 ? nextLight : prevLight + (nextLight - prevLight) * f;
}

engine::Routine FieldColor::Cycle(float passed) {
  const int count = static_cast<int>(nebulaColors.size());
  double current = 0;
  while (true) {
    const double stay = minStayTime + (maxStayTime - minStayTime) * random->NextFloat();
    if (passed > current && passed < current + stay) co_await engine::Wait::Seconds(current + stay - passed);
    else if (passed <= current) co_await engine::Wait::Seconds(stay);
    current += stay;

    nextColor = nebulaColors[static_cast<size_t>(random->Next(count))];
    prevColor = SkyboxColor;
    const double change = minChangeTime + (maxChangeTime - minChangeTime) * random->NextFloat();
    const double t1 = current, t2 = current + change;
    if (t2 <= passed) {
      // A blend that ended before this peer came: its colour at once.
      ApplyColors(1);
      current = t2;
      ++blendsDone;
      continue;
    }
    if (current < passed) current = passed;
    if (engine::Light* sun = light.Get()) prevLight = sun->color;
    nextLight = lightColor + (SkyboxColor - lightColor) * 0.5f;
    const double step = engine::Time::fixedDeltaTime();
    while (current < t2) {
      ApplyColors(change > 0 ? static_cast<float>((current - t1) / change) : 1.0f);
      current += step;
      co_await engine::Wait::Seconds(step);
    }
    ApplyColors(1);
    ++blendsDone;
  }
}

}  // namespace spacetd
