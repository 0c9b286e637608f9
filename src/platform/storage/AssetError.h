// The error a malformed designer asset gives: its message names the file and the field path.
#pragma once
#include <stdexcept>
#include <string>

namespace engine {

class AssetError : public std::runtime_error {
 public:
  /// "file: field: problem", or "file: problem" when the problem is with the file as a whole.
  AssetError(const std::string& file, const std::string& field, const std::string& problem)
      : std::runtime_error(file + ": " + (field.empty() ? "" : field + ": ") + problem), file_(file), field_(field) {}

  const std::string& file() const { return file_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_;
  std::string field_;
};

}  // namespace engine
