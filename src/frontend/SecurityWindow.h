// SecurityWindow: the privacy window. It shows the player's id (which the player can copy) and
// opens the privacy-policy page and the data opt-out page. The privacy page is a deployment
// setting (PageSettings); without it the button says the page is not set. Only web addresses on
// the game's own hosts (the privacy page's) are opened, whatever the data-privacy service answers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace spacetd {

class SecurityWindow : public engine::Component {
  ENGINE_COMPONENT(SecurityWindow)
 public:
  static constexpr const char* kFailureText = "Failed to get data privacy page URL: {0}";

  engine::Ref<engine::InputField> inputField;
  engine::Ref<engine::GameObject> butOptOut;
  /// Answers the two page buttons: the page being opened, or why it is not.
  engine::Ref<engine::Text> errorText;
  /// The privacy-policy page; when the window is created, the one of this run's page settings.
  std::string privacyPolicyUrl;
  /// Hosts whose pages the window may open; when the window is created, the privacy page's.
  std::vector<std::string> trustedHosts;

  /// The data-privacy service: asked for the opt-out page, it answers with one of the two
  /// callbacks. None configured answers with a failure.
  static inline std::function<void(std::function<void(const std::string&)>, std::function<void(const std::string&)>)>
      requestOptOutUrl;

  void Awake() override;
  void CopyPlayerID();
  void ButPrivacyPolicy();
  void ButOptOut();
  void OnURLReceived(const std::string& url);
  void OnFailure(const std::string& reason);

  /// Shows a line of answer under the buttons, red for a failure.
  void ShowLine(const std::string& message, bool failure);

  /// An http or https address whose host is one of `hosts`.
  static bool IsTrusted(const std::string& url, const std::vector<std::string>& hosts);
};

}  // namespace spacetd
