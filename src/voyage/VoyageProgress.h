// VoyageProgress: the objective bar of the voyage's steps as the steps and the indicator's
// network twin see it: shown or not, a value from 0 to 1, a colour and a text line. The master's
// steps write it; the twin streams it to the other peers; the HUD draws it.
#pragma once
#include "platform/engine/Event.h"
#include "platform/math/Color.h"

namespace spacetd {

struct VoyageProgress {
  static inline bool shown = false;
  static inline float value = 0;
  static inline int textId = -1;
  static inline engine::Color color{1, 1, 1, 1};
  /// Raised after every change.
  static inline engine::Event<> OnChanged;

  static void Show(int text) {
    shown = true;
    textId = text;
    OnChanged.Invoke();
  }
  static void Hide() {
    shown = false;
    OnChanged.Invoke();
  }
  static void SetValue(float v) {
    value = v < 0 ? 0 : v > 1 ? 1 : v;
    OnChanged.Invoke();
  }
  static void Reset() {
    shown = false;
    value = 0;
    textId = -1;
  }
};

}  // namespace spacetd
