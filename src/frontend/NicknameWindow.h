// NicknameWindow: a small window that asks for the nickname alone. Closing it tells whether a
// nickname was saved.
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class NicknameInput;

class NicknameWindow : public engine::Component {
  ENGINE_COMPONENT(NicknameWindow)
 public:
  engine::Ref<NicknameInput> inputName;
  engine::Event<> onSave;
  engine::Event<> onClose;
  bool saved = false;

  void OnEnable() override;
  void OnDisable() override;
  void ButtonSave();
};

}  // namespace spacetd
