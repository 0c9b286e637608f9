// ReconnectWindow: opened when a client of a running match loses its connection. It rejoins the
// same room (first after one second, then every few seconds while the service is full or the
// attempt timed out) until the room is joined or a definite failure is shown. It also shows the
// two final views: the master's own disconnection and the host leaving the match.
#pragma once
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetTypes.h"
#include "platform/ui/Text.h"

namespace spacetd {

enum class EReconnectStatus : int { Initial = 0, Requested = 1, Connected = 2, TimedOut = 3, CCU = 4, GameNotExist = 5, Message = 6 };

class ReconnectWindow : public engine::Component {
  ENGINE_COMPONENT(ReconnectWindow)
 public:
  /// What the window asks of the network; the game's client unless a test sets its own.
  struct Link {
    virtual ~Link() = default;
    virtual void DestroyAllLocal() = 0;
    /// Whether the request could be made.
    virtual bool ReconnectAndRejoin() = 0;
  };
  static Link* link;

  float reconnectDelay = 5;
  /// An attempt that has had no answer for this long counts as timed out.
  float requestTimeout = 20;
  engine::Ref<engine::Text> textTitle, textResult, textWait;
  engine::Ref<engine::GameObject> panelReconnect, panelWait, panelResult;
  EReconnectStatus reconnectStatus = EReconnectStatus::Initial;
  std::string reconnectMessage;
  /// Attempts made since the window opened.
  int attempts = 0;

  void ShowReconnect();
  void ShowDisconnect();
  void ShowHostDisconnected(const std::string& nickname);

  /// Status for a join failure code, and for a disconnect cause during an attempt.
  static EReconnectStatus StatusForJoinCode(int code);
  static EReconnectStatus StatusForCause(engine::EDisconnectCause cause);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class EPhase { Idle, Pause, Waiting };
  void Attempt();
  void Finish(const std::string& result, bool keepReconnectView);
  void OpenWindow(const std::string& title);
  EPhase phase_ = EPhase::Idle;
  float phaseEnd_ = 0;
  engine::Subscription okSub_ = 0, failSub_ = 0, lostSub_ = 0;
};

}  // namespace spacetd
