// Typed JSON reads for designer assets.
#include "platform/storage/JsonReader.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

using JsonValue = nlohmann::json;

const JsonValue& EmptyObject() {
  static const JsonValue empty = JsonValue::object();
  return empty;
}

// At the top of a file the path is empty and the field name stands alone; deeper down, "rounds[2]"
// and "ships" give "rounds[2].ships".
std::string JoinPath(const std::string& path, const std::string& field) {
  return path.empty() ? field : path + "." + field;
}

// Whole numbers written as 3.0 are fine; 3.5 or a number beyond int is not an int.
bool ToInt(const JsonValue& json, int& out) {
  // Must come before the signed test, because nlohmann's is_number_integer() is also true for
  // unsigned values. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range
  // check.
  if (json.is_number_unsigned()) {
    if (json.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = json.get<int>();
    return true;
  }
  if (json.is_number_integer()) {
    auto value = json.get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(value);
    return true;
  }
  if (json.is_number_float()) {
    double value = json.get<double>();
    // The range is checked before the cast, since casting a double that int cannot hold is
    // undefined behaviour. Infinity equals its own floor, so the range test is what stops it.
    if (value != std::floor(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
      return false;
    out = static_cast<int>(value);
    return true;
  }
  return false;
}

bool ToFloat(const JsonValue& json, float& out) {
  if (!json.is_number()) return false;
  double value = json.get<double>();
  // Compared as a double, before narrowing: 1e39 is refused, while a tiny value such as 1e-60
  // passes and becomes 0.
  if (std::fabs(value) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(value);
  return true;
}

}  // namespace

// Only the address of `value` is kept, while the file name and path are owned copies.
JsonReader::JsonReader(const JsonValue& value, std::string file, std::string path)
    : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

void JsonReader::Fail(const std::string& problem) const { throw AssetError(file_, path_, problem); }

void JsonReader::Fail(const std::string& field, const std::string& problem) const {
  throw AssetError(file_, JoinPath(path_, field), problem);
}

void JsonReader::ExpectObject() const {
  if (!value_->is_object()) Fail("expected an object");
}

// Throws when this value is not an object, so Has and the reads with defaults do too. Without that
// check, find() on an array or number would return end() and every field would quietly take its
// default.
const JsonValue* JsonReader::Field(const std::string& field) const {
  ExpectObject();
  auto it = value_->find(field);
  if (it == value_->end() || it->is_null()) return nullptr;
  return &*it;
}

const JsonValue& JsonReader::RequiredField(const std::string& field) const {
  const JsonValue* json = Field(field);
  if (!json) Fail(field, "required but missing");
  return *json;
}

// Never fails for a missing field: the child then reads the shared empty object. A scalar read of
// that child would report a wrong type, so callers test Has or RequiredField first.
JsonReader JsonReader::Child(const std::string& field) const {
  const JsonValue* json = Field(field);
  return JsonReader(json ? *json : EmptyObject(), file_, JoinPath(path_, field));
}

bool JsonReader::Has(const std::string& field) const { return Field(field) != nullptr; }

// The default covers only a missing or null field. A value of the wrong type, such as "5" in
// quotes, still throws from AsInt.
int JsonReader::Int(const std::string& field, int defaultValue) const {
  return Has(field) ? Child(field).AsInt() : defaultValue;
}

float JsonReader::Float(const std::string& field, float defaultValue) const {
  return Has(field) ? Child(field).AsFloat() : defaultValue;
}

bool JsonReader::Bool(const std::string& field, bool defaultValue) const {
  return Has(field) ? Child(field).AsBool() : defaultValue;
}

std::string JsonReader::String(const std::string& field, const std::string& defaultValue) const {
  return Has(field) ? Child(field).AsString() : defaultValue;
}

// A missing field passes ExpectObject through the empty object; a number or array there throws
// with the child's path.
JsonReader JsonReader::Object(const std::string& field) const {
  JsonReader child = Child(field);
  child.ExpectObject();
  return child;
}

std::vector<JsonReader> JsonReader::Array(const std::string& field) const {
  return Has(field) ? Child(field).Elements() : std::vector<JsonReader>{};
}

// One bad element throws with its index in the path, so a caller never gets a partial list.
std::vector<int> JsonReader::Ints(const std::string& field) const {
  std::vector<int> values;
  for (const JsonReader& element : Array(field)) values.push_back(element.AsInt());
  return values;
}

std::vector<float> JsonReader::Floats(const std::string& field) const {
  std::vector<float> values;
  for (const JsonReader& element : Array(field)) values.push_back(element.AsFloat());
  return values;
}

std::vector<std::string> JsonReader::Strings(const std::string& field) const {
  std::vector<std::string> values;
  for (const JsonReader& element : Array(field)) values.push_back(element.AsString());
  return values;
}

int JsonReader::RequiredInt(const std::string& field) const {
  // Called only for its throw. Without it a missing field would be reported as "expected an
  // integer" instead of "required but missing".
  RequiredField(field);
  return Child(field).AsInt();
}

float JsonReader::RequiredFloat(const std::string& field) const {
  RequiredField(field);
  return Child(field).AsFloat();
}

bool JsonReader::RequiredBool(const std::string& field) const {
  RequiredField(field);
  return Child(field).AsBool();
}

std::string JsonReader::RequiredString(const std::string& field) const {
  RequiredField(field);
  return Child(field).AsString();
}

JsonReader JsonReader::RequiredObject(const std::string& field) const {
  RequiredField(field);
  return Object(field);
}

std::vector<JsonReader> JsonReader::RequiredArray(const std::string& field) const {
  RequiredField(field);
  // An empty array satisfies the requirement; only a missing or null field, or one that is not an
  // array, throws.
  return Child(field).Elements();
}

std::vector<JsonReader> JsonReader::Elements() const {
  if (!value_->is_array()) Fail("expected an array");
  std::vector<JsonReader> elements;
  elements.reserve(value_->size());
  for (size_t i = 0; i < value_->size(); ++i)
    elements.emplace_back((*value_)[i], file_, path_ + "[" + std::to_string(i) + "]");
  return elements;
}

int JsonReader::AsInt() const {
  int value = 0;
  // The message depends on the kind of value: 3.5 or 3000000000 is a number that does not fit,
  // while "3" in quotes is not a number at all.
  if (!ToInt(*value_, value)) Fail(value_->is_number() ? "expected a whole number within int range" : "expected an integer");
  return value;
}

float JsonReader::AsFloat() const {
  float value = 0;
  if (!ToFloat(*value_, value)) Fail(value_->is_number() ? "number out of float range" : "expected a number");
  return value;
}

bool JsonReader::AsBool() const {
  // No conversion is made: 0, 1 and "true" in quotes all throw.
  if (!value_->is_boolean()) Fail("expected true or false");
  return value_->get<bool>();
}

std::string JsonReader::AsString() const {
  if (!value_->is_string()) Fail("expected a string");
  return value_->get<std::string>();
}

engine::Vector3 JsonReader::Vec3(const std::string& field, const engine::Vector3& defaultValue) const {
  if (!Has(field)) return defaultValue;
  std::vector<float> values = Floats(field);
  // An empty or two-number array throws here rather than giving the default. An element that is
  // not a number has already thrown inside Floats, under its own index.
  if (values.size() != 3) Fail(field, "needs three numbers");
  return {values[0], values[1], values[2]};
}

}  // namespace engine
