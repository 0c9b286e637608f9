// NicknameInput: the nickname field of the new-game and nickname windows. It shows the last
// nickname when enabled and accepts a trimmed name of 1 to 20 characters (code points) that the
// bad-word filter lets through; a rejected name flashes the field.
#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"

namespace engine {
class Image;
class InputField;
}  // namespace engine

namespace spacetd {

class NoticeLine;
class Wordfilter;

class NicknameInput : public engine::Component {
  ENGINE_COMPONENT(NicknameInput)
 public:
  static constexpr const char* kLastNicknameKey = "LastNickname";
  static constexpr size_t kMaxLength = 20;

  engine::Ref<engine::InputField> _input;
  engine::Ref<Wordfilter> _filter;
  engine::Ref<engine::Image> _flashObject;
  engine::Color _flashEmptyColor = engine::Color::white;
  engine::Color _flashSwearColor = engine::Color::white;
  /// Where the window says why a name was refused, in the player's language (optional).
  engine::Ref<NoticeLine> notice;

  std::string Text() const;

  void OnEnable() override;
  /// Checks the field; a good name is stored as the last nickname and put back trimmed.
  bool ConfirmNickname();

  /// Why a name is refused, for callers that show it; nothing for a good name.
  enum class ERejection { None, Empty, TooLong, BadWord };
  ERejection Check(const std::string& trimmed) const;

 private:
  void Flash(const engine::Color& color);
  void Say(ERejection why);
};

}  // namespace spacetd
