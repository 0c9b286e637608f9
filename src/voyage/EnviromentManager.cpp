// EnviromentManager and the step base.
#include "voyage/EnviromentManager.h"

#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"

namespace spacetd {

engine::Routine ScriptableEnviroment::CustomCoroutine() { co_await engine::Wait::NextFrame(); }

void ScriptableEnviroment::Load(const engine::JsonReader& reader) { delayTime = reader.Float("delayTime", delayTime); }

namespace {
struct ClientRoom : EnviromentManager::Room {
  bool IsMaster() const override {
    return !Network::HasClient() || !Network::Client().InRoom() || Network::Client().IsMasterClient();
  }
  double ServerTime() const override { return Network::HasClient() ? Network::Client().ServerTime() : 0.0; }
  const engine::NetProperties* Properties() const override {
    const engine::NetRoom* r = Network::HasClient() ? Network::Client().CurrentRoom() : nullptr;
    return r ? &r->properties : nullptr;
  }
  void SetProperties(const engine::NetProperties& properties) override {
    if (Network::HasClient() && Network::Client().InRoom()) Network::Client().SetRoomProperties(properties);
  }
};
ClientRoom clientRoom;
}  // namespace

EnviromentManager::Room* EnviromentManager::room = &clientRoom;

int EnviromentManager::IndexOf(const ScriptableEnviroment* enviroment) const {
  for (size_t i = 0; i < listEnviroments.size(); ++i)
    if (listEnviroments[i] == enviroment) return static_cast<int>(i);
  return -1;
}

void EnviromentManager::Awake() {
  instance_ = this;
  if (!room->IsMaster()) {
    subscription_ = LobbyManager::OnPropsUpdate.Subscribe([this](const engine::NetProperties& changed) { OnPropsUpdate(changed); });
    subscribed_ = true;
  }
  for (ScriptableEnviroment* step : listEnviroments)
    if (step) step->Initialize(this);
  int index = 0;
  double start = room->ServerTime();
  const engine::NetProperties* props = room->Properties();
  if (!room->IsMaster() && props && HasRoomParams(*props)) {
    index = _roomEnvIndex;
    if (props->count(c_envTime)) start = _roomEnvTime;
  }
  if (index < 0 || index >= static_cast<int>(listEnviroments.size())) {
    engine::Log::Warning("voyage: the room's step " + std::to_string(index) + " is no step of this voyage");
    index = 0;
  }
  _roomEnvTime = start;
  if (!listEnviroments.empty()) Activate(listEnviroments[static_cast<size_t>(index)], start);
}

void EnviromentManager::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
  if (subscribed_) LobbyManager::OnPropsUpdate.Unsubscribe(subscription_);
  subscribed_ = false;
  for (ScriptableEnviroment* step : listEnviroments)
    if (step) step->Destroy();
}

bool EnviromentManager::HasRoomParams(const engine::NetProperties& props) {
  auto id = props.find(c_envIndex);
  if (id == props.end()) return false;
  _roomEnvIndex = id->second.AsInt32();
  auto time = props.find(c_envTime);
  if (time != props.end()) _roomEnvTime = time->second.AsDouble(time->second.AsFloat());
  return true;
}

void EnviromentManager::SetProps(int index, double time) {
  room->SetProperties({{c_envIndex, int32_t(index)}, {c_envTime, time}});
}

void EnviromentManager::OnPropsUpdate(const engine::NetProperties& changed) {
  if (!HasRoomParams(changed)) return;
  if (_roomEnvIndex < 0 || _roomEnvIndex >= static_cast<int>(listEnviroments.size())) {
    engine::Log::Warning("voyage: step " + std::to_string(_roomEnvIndex) + " from the room is no step of this voyage; ignored");
    return;
  }
  Activate(listEnviroments[static_cast<size_t>(_roomEnvIndex)], _roomEnvTime);
}

void EnviromentManager::Activate(ScriptableEnviroment* enviroment, double startTime) {
  if (!enviroment) return;
  if (_activeEnviroment == enviroment) return;
  if (_activeEnviroment) {
    StopRoutine(_customCoroutine);
    _customCoroutine = {};
    _activeEnviroment->Deactivate();
  }
  if (room->IsMaster()) SetProps(IndexOf(enviroment), startTime);
  _activeEnviroment = enviroment;
  enviroment->Activate(startTime);
  if (enviroment->HasCoroutine()) _customCoroutine = StartRoutine(enviroment->CustomCoroutine());
}

void EnviromentManager::NextEnv() {
  int index = IndexOf(_activeEnviroment);
  if (index < 0) return;
  size_t next = static_cast<size_t>(index) + 1;
  if (next >= listEnviroments.size()) {
    _activeEnviroment->Deactivate();
    _activeEnviroment = nullptr;  // the voyage is over
    return;
  }
  Activate(listEnviroments[next], room->ServerTime());
}

bool EnviromentManager::IsNextEvent(const ScriptableEnviroment* nextEnv) const {
  if (!_activeEnviroment || nextEnv == _activeEnviroment) return false;
  int index = IndexOf(_activeEnviroment);
  return index >= 0 && static_cast<size_t>(index) + 1 < listEnviroments.size() &&
         listEnviroments[static_cast<size_t>(index) + 1] == nextEnv;
}

void EnviromentManager::FixedUpdate() {
  if (!_activeEnviroment) return;
  if (_activeEnviroment->IsCompleted && room->IsMaster()) {
    NextEnv();
    return;
  }
  _activeEnviroment->Tick();
}

}  // namespace spacetd
