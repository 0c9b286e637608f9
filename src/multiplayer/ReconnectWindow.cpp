// ReconnectWindow.
#include "multiplayer/ReconnectWindow.h"

#include "frontend/LanguageManager.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/MatchStats.h"
#include "multiplayer/NetController.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace spacetd {

namespace {
// Drives the reconnect window as a small state machine: the Show methods open a view, Update moves
// it between pausing and waiting, and Attempt sends each rejoin request. Answers arrive through
// LobbyManager events, subscribed only while the window is enabled; apart from a successful join,
// which also closes the window, their handlers just record a status. Update reads that status on a
// later frame and either retries or hands the final text to Finish. Network requests pass through
// the replaceable link, whose default here does nothing without a client.
struct ClientLink : ReconnectWindow::Link {
  void DestroyAllLocal() override {
    if (Network::HasClient()) Network::Client().DestroyAllLocal();
  }
  bool ReconnectAndRejoin() override { return Network::HasClient() && Network::Client().ReconnectAndRejoin(); }
};
ClientLink clientLink;

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* label = text.Get()) label->text = value;
}
void SetOn(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* o = object.Get()) o->SetActive(on);
}
// Unscaled time keeps the countdowns running when game time is paused or slowed.
float Now() { return engine::Time::unscaledTime(); }
}  // namespace

// The window neither owns nor deletes the link, so a replacement must outlive its use.
ReconnectWindow::Link* ReconnectWindow::link = &clientLink;

// The result decides whether Update tries again: CCU leads to another attempt, while GameNotExist
// and Message end in a final text.
EReconnectStatus ReconnectWindow::StatusForJoinCode(int code) {
  switch (code) {
    case 32757: return EReconnectStatus::CCU;
    case 32758:
    case 32764: return EReconnectStatus::GameNotExist;
    default: return EReconnectStatus::Message;
  }
}

// These four causes count as temporary and are retried. Any other cause becomes Message, which
// stops the attempts and shows the cause's name.
EReconnectStatus ReconnectWindow::StatusForCause(engine::EDisconnectCause cause) {
  switch (cause) {
    case engine::EDisconnectCause::ExceptionOnConnect:
    case engine::EDisconnectCause::Exception:
    case engine::EDisconnectCause::ServerTimeout:
    case engine::EDisconnectCause::ClientTimeout: return EReconnectStatus::TimedOut;
    default: return EReconnectStatus::Message;
  }
}

void ReconnectWindow::OnEnable() {
  okSub_ = LobbyManager::OnJoinRoomOk.Subscribe([this] {
    reconnectStatus = EReconnectStatus::Connected;
    engine::Log::Info("reconnect: room joined again after " + std::to_string(attempts) + " attempt(s)");
    // Deactivating the object leads to OnDisable, which drops the subscriptions and sets the phase
    // to Idle.
    gameObject()->SetActive(false);
  });
  failSub_ = LobbyManager::OnJoinRoomFail.Subscribe([this](int code, const std::string& message) {
    reconnectStatus = StatusForJoinCode(code);
    reconnectMessage = message;
  });
  lostSub_ = LobbyManager::OnReconnectFail.Subscribe([this](engine::EDisconnectCause cause) {
    reconnectStatus = StatusForCause(cause);
    reconnectMessage = engine::ToString(cause);
  });
}

void ReconnectWindow::OnDisable() {
  LobbyManager::OnJoinRoomOk.Unsubscribe(okSub_);
  LobbyManager::OnJoinRoomFail.Unsubscribe(failSub_);
  LobbyManager::OnReconnectFail.Unsubscribe(lostSub_);
  phase_ = EPhase::Idle;
}

void ReconnectWindow::OpenWindow(const std::string& title) {
  if (NetController* controller = NetController::Instance()) controller->HideWindows();
  SetText(textTitle, title);
  gameObject()->SetActive(true);
  // Callers that need a running phase must set it after OpenWindow, because this line resets it.
  phase_ = EPhase::Idle;
}

void ReconnectWindow::ShowReconnect() {
  if (link) link->DestroyAllLocal();
  OpenWindow(LanguageManager::ForgeTexts().titleDisconnected);
  SetOn(panelReconnect, true);
  SetOn(panelWait, false);
  SetOn(panelResult, false);
  attempts = 0;
  reconnectStatus = EReconnectStatus::Initial;
  phase_ = EPhase::Pause;
  // With the default settings and a loss at 100 s, the first attempt starts at 101 s, counts as
  // timed out at 121 s and is followed by the next at about 126 s.
  phaseEnd_ = Now() + 1.0f;
  engine::Log::Info("reconnect: connection lost, reconnecting");
}

void ReconnectWindow::ShowDisconnect() {
  if (link) link->DestroyAllLocal();
  OpenWindow(LanguageManager::ForgeTexts().titleDisconnected);
  SetOn(panelReconnect, false);
  SetOn(panelWait, false);
  SetOn(panelResult, true);
  SetText(textResult, LanguageManager::ForgeTexts().txtTimeout);
  engine::Log::Info("reconnect: the master lost its connection");
}

void ReconnectWindow::ShowHostDisconnected(const std::string& nickname) {
  OpenWindow(LanguageManager::ForgeTexts().titleHostOff);
  std::string text = LanguageManager::ForgeTexts().txtHostOff;
  size_t at = text.find("{0}");
  // Only the first "{0}" is replaced, and 3 is its length. A text without it is shown unchanged.
  if (at != std::string::npos) text.replace(at, 3, EscapeRichText(nickname));
  SetOn(panelWait, true);
  SetText(textWait, text);
  SetOn(panelReconnect, false);
  SetOn(panelResult, false);
  engine::Log::Info("reconnect: host-left view: " + text);
}

void ReconnectWindow::Attempt() {
  // The status is reset before the request goes out, so an old answer is not taken for the new one
  // and an answer raised during the call is kept.
  reconnectStatus = EReconnectStatus::Requested;
  reconnectMessage.clear();
  ++attempts;
  if (!link || !link->ReconnectAndRejoin()) {
    // A request that could not even be made is final: the phase becomes Idle and no retry follows.
    Finish(LanguageManager::ForgeTexts().txtRoomNotExist, false);
    return;
  }
  phase_ = EPhase::Waiting;
  phaseEnd_ = Now() + requestTimeout;
}

void ReconnectWindow::Finish(const std::string& result, bool keepReconnectView) {
  SetOn(panelReconnect, keepReconnectView);
  SetOn(panelResult, true);
  SetText(textResult, result);
  phase_ = EPhase::Idle;
  engine::Log::Info("reconnect: " + result);
}

void ReconnectWindow::Update() {
  const float now = Now();
  if (phase_ == EPhase::Pause) {
    if (now >= phaseEnd_) Attempt();
    return;
  }
  // Statuses are acted on only while an attempt is waiting, so the final views stay as they are.
  if (phase_ != EPhase::Waiting) return;
  if (reconnectStatus == EReconnectStatus::Requested) {
    // An answer that never comes counts as a timed-out attempt.
    if (now < phaseEnd_) return;
    reconnectStatus = EReconnectStatus::TimedOut;
  }
  const auto& texts = LanguageManager::ForgeTexts();
  switch (reconnectStatus) {
    case EReconnectStatus::CCU:
      // The result panel is switched on beside the reconnect view, because the attempts go on
      // after the delay.
      SetOn(panelResult, true);
      SetText(textResult, texts.txtCCU);
      phase_ = EPhase::Pause;
      phaseEnd_ = now + reconnectDelay;
      break;
    case EReconnectStatus::GameNotExist: Finish(texts.txtRoomNotExist, false); break;
    case EReconnectStatus::Message: Finish(texts.txtReconnectFailed + "\n" + reconnectMessage, false); break;
    case EReconnectStatus::Connected: phase_ = EPhase::Idle; break;
    // TimedOut lands here and is retried without a message. There is no limit on the number of
    // attempts.
    default:
      phase_ = EPhase::Pause;
      phaseEnd_ = now + reconnectDelay;
      break;
  }
}

}  // namespace spacetd
