// ProgressIndicator: the match's one progress bar with its caption, shown and hidden with a fade.
// A fast value leads and a slow one follows, so a change shows as a moving band between them.
// Its State byte (bits 0-6 the value in percent, bit 7 shown) is what a mirror object carries to
// the other players. NetAnimateScores: the local player's score counter, which counts toward the
// real score instead of jumping.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/MemoLocalization.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/math/Color.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace spacetd {

class ProgressIndicator : public engine::Component {
  ENGINE_COMPONENT(ProgressIndicator)
 public:
  static ProgressIndicator* GetInstance();
  engine::Event<> OnValueChanged;

  // [SECTION] Designer
  /// Network template of the mirror object the master makes (empty: none).
  std::string netIndicatorPrefab;
  /// Caption formats by text id; "{0}" takes trunc(value x the maximum), "{1}" the maximum.
  std::vector<MemoLocalization> textProfile;
  float popupTime = 0.5f;
  engine::Color mainColor = engine::Color(0.2f, 0.8f, 1.0f, 1);
  float addSpeed = 0.58f;
  float fillSpeed = 0.05f;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::RectTransform> handle;
  /// The opacity of the whole bar.
  engine::Ref<engine::CanvasGroup> group;

  // [SECTION] State
  bool IsHiding = false;
  int MaxIntValue = 0;
  int maxIntValue = 0;
  /// -1: no caption.
  int textId = -1;
  std::string formatText;
  float hFactor = 0, hFactor2 = 0;
  bool needToShow = false;
  /// Set by the mirror object: hands it the caption's text id when the bar is shown.
  std::function<void(int)> sendTextId;

  float Value() const { return value_; }
  void SetValue(float value);
  void Show(int id);
  void Hide();
  void SetText(int id);
  uint8_t State() const;
  void SetState(uint8_t state);
  /// The caption as it stands ("" when there is none).
  std::string Caption() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

 private:
  void Initialise();
  void Draw();
  void RefreshCaption();
  void StartFade(bool in);
  engine::Routine FadeIn();
  engine::Routine FadeOut();
  std::string Format(int id) const;

  float value_ = 0;
  engine::RoutineHandle act_;
  uint64_t valueSubscription_ = 0;
  static engine::Ref<ProgressIndicator> instance_;
};

class NetAnimateScores : public engine::Component {
  ENGINE_COMPONENT(NetAnimateScores)
 public:
  float deltaSpeed = 0.1f;
  engine::Ref<engine::Text> textScores;
  /// Put before the number.
  std::string prefix;
  float oldScores = 0;

  /// One step toward `score`: a tenth of the way, at least one point.
  static float Step(float shown, int score, float deltaSpeed);
  void Start() override;
  void FixedUpdate() override;

 private:
  int Score() const;
  void Show();
  int actor_ = 0;
};

}  // namespace spacetd
