// Typed reads from one JSON value of a designer asset, with errors that say where in which file.
#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/storage/AssetError.h"

namespace engine {

/// Reads fields of a JSON object, or elements of an array, of the asset `file`. A missing field
/// (or null) gives the default; a field of the wrong type throws AssetError naming the file and
/// the field path ("rounds[2].ships"). A reader refers into its document: use it only while the
/// document lives (during ScriptableObject::Load).
class JsonReader {
 public:
  JsonReader(const nlohmann::json& value, std::string file, std::string path = "");

  const nlohmann::json& Json() const { return *value_; }
  const std::string& File() const { return file_; }
  /// Where this value sits in the file ("" at the top).
  const std::string& Path() const { return path_; }

  /// True when this object has `field` and it is not null.
  bool Has(const std::string& field) const;

  int Int(const std::string& field, int defaultValue = 0) const;
  float Float(const std::string& field, float defaultValue = 0.0f) const;
  bool Bool(const std::string& field, bool defaultValue = false) const;
  std::string String(const std::string& field, const std::string& defaultValue = "") const;
  /// The object in `field`; an empty object when it is missing, so every read gives its default.
  JsonReader Object(const std::string& field) const;
  /// The elements of the array in `field`; none when it is missing.
  std::vector<JsonReader> Array(const std::string& field) const;
  std::vector<int> Ints(const std::string& field) const;
  std::vector<float> Floats(const std::string& field) const;
  std::vector<std::string> Strings(const std::string& field) const;
  /// Three numbers [x, y, z]; `defaultValue` when the field is missing.
  engine::Vector3 Vec3(const std::string& field, const engine::Vector3& defaultValue) const;

  int RequiredInt(const std::string& field) const;
  float RequiredFloat(const std::string& field) const;
  bool RequiredBool(const std::string& field) const;
  std::string RequiredString(const std::string& field) const;
  JsonReader RequiredObject(const std::string& field) const;
  std::vector<JsonReader> RequiredArray(const std::string& field) const;

  /// This value itself, for the elements of an array.
  int AsInt() const;
  float AsFloat() const;
  bool AsBool() const;
  std::string AsString() const;

  /// Throws AssetError for this value, or for `field` of it.
  [[noreturn]] void Fail(const std::string& problem) const;
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

 private:
  const nlohmann::json* Field(const std::string& field) const;
  const nlohmann::json& RequiredField(const std::string& field) const;
  JsonReader Child(const std::string& field) const;
  std::vector<JsonReader> Elements() const;
  void ExpectObject() const;

  const nlohmann::json* value_;
  std::string file_;
  std::string path_;
};

}  // namespace engine
