// EnviromentManager: runs the voyage's list of steps on every peer. The master decides when a
// step is over and which follows, and publishes the current step's index and start time as room
// properties; every other peer activates the same step with the same start time, so a peer that
// joins late enters the running step where it stands. The start time travels as a 64-bit float:
// in 32 bits the server's clock would lose its fractions of a second after a few days.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/net/NetValue.h"
#include "voyage/ScriptableEnviroment.h"

namespace spacetd {

class EnviromentManager : public engine::Component {
  ENGINE_COMPONENT(EnviromentManager)
 public:
  static constexpr const char* c_envIndex = "envId";
  static constexpr const char* c_envTime = "envTime";

  /// How the manager sees the room; the game's client unless a test gives its own.
  struct Room {
    virtual ~Room() = default;
    virtual bool IsMaster() const = 0;
    virtual double ServerTime() const = 0;
    virtual const engine::NetProperties* Properties() const = 0;
    virtual void SetProperties(const engine::NetProperties& properties) = 0;
  };
  static Room* room;
  static EnviromentManager* Instance() { return instance_.Get(); }

  engine::Ref<engine::GameObject> light;
  std::vector<ScriptableEnviroment*> listEnviroments;
  ScriptableEnviroment* _activeEnviroment = nullptr;
  int _roomEnvIndex = 0;
  double _roomEnvTime = 0;

  void Activate(ScriptableEnviroment* enviroment, double startTime);
  void NextEnv();
  bool IsNextEvent(const ScriptableEnviroment* nextEnv) const;
  void SetVictory() { _activeEnviroment = nullptr; }
  bool HasRoomParams(const engine::NetProperties& props);
  void SetProps(int index, double time);
  /// Seconds since the step began at `startTime`, on the room's clock.
  static float Passed(double startTime) { return static_cast<float>(room->ServerTime() - startTime); }
  int IndexOf(const ScriptableEnviroment* enviroment) const;

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void OnPropsUpdate(const engine::NetProperties& changed);
  engine::RoutineHandle _customCoroutine{};
  bool subscribed_ = false;
  uint64_t subscription_ = 0;
  static inline engine::Ref<EnviromentManager> instance_;
};

}  // namespace spacetd
