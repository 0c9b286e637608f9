/*
 * Turns one settings file into a parsed JSON object, or into an empty optional with a one-line
 * reason the caller can log.
 */
#include "platform/storage/SettingsFile.h"

#include "platform/storage/AtomicFile.h"

namespace engine {

std::optional<nlohmann::json> SettingsFile::ReadObject(const std::string& path, const std::string& fileName,
                                                       size_t maxBytes, std::string& error) {
  std::string why;
  auto text = AtomicFile::Read(path, &why, maxBytes);
  if (!text) {
    // Matches the exact wording AtomicFile::Read gives for a missing file; any other reason is
    // quoted whole.
    error = why == "there is no such file" ? "no " + fileName + " in the data folder"
                                           : fileName + " in the data folder cannot be read: " + why;
    return std::nullopt;
  }
  // With exceptions off, malformed text comes back as a discarded value; valid JSON such as [1] is
  // refused by the object check.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = fileName + " is not a JSON object";
    return std::nullopt;
  }
  return doc;
}

}  // namespace engine
