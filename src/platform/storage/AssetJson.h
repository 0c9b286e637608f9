// AssetJson: the one way designer JSON is read. A file is read whole only when it is a regular
// file within a size bound; its text is parsed with comments allowed; and a number no field of
// the game can hold (beyond +-2147483647, or not finite) or nesting deeper than any designer
// file has refuses the file, so no reader ever converts such a number or recurses that deep. Every problem is an AssetError naming the file, and the field where there is one.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/AssetError.h"

namespace engine {

class AssetJson {
 public:
  /// The largest designer file read.
  static constexpr size_t kMaxFileBytes = 4u << 20;
  /// The largest number a designer file may hold, either way.
  static constexpr double kMaxNumber = 2147483647.0;
  /// The deepest nesting of objects and arrays a designer file may have.
  static constexpr size_t kMaxDepth = 64;

  /// Parses `text`, the contents of `file`; throws AssetError when it is not JSON or holds a
  /// number out of range.
  static nlohmann::json Parse(const std::string& text, const std::string& file);

  /// The text of `file`; nothing, with the reason in `error`, when it is missing, unreadable,
  /// not a regular file or bigger than kMaxFileBytes.
  static std::optional<std::string> ReadText(const std::string& file, std::string& error);

  /// ReadText and Parse: nothing (and `error`) when the file cannot be read; throws AssetError
  /// when it is damaged.
  static std::optional<nlohmann::json> ReadFile(const std::string& file, std::string& error);

  /// The AssetError for any exception a reader of `file` threw: an AssetError as it is, a JSON
  /// library error (a value of an unexpected type read by hand) named after the file.
  static AssetError Explain(const std::exception& error, const std::string& file);
};

}  // namespace engine
