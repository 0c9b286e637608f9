// A typed value carried by room and player properties, remote-call arguments and instantiation data.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

enum class ENetValueType : uint8_t {
  Null = 0,
  Bool = 1,
  Byte = 2,
  Int16 = 3,
  Int32 = 4,
  Float32 = 5,
  Float64 = 6,
  String = 7,
  Bytes = 8,
  Custom = 9,
};

/// A value of a type registered with NetCustomTypes under `code`; `value` holds the C++ object.
struct NetCustomValue {
  uint8_t code = 0;
  std::any value;
};

/// One typed value. Construction from the exact C++ type picks the wire type (uint8_t is Byte,
/// int16_t Int16, int Int32, float Float32, double Float64); other integer types do not compile,
/// so a value never changes width by accident. A Null value in a property update deletes the key.
class NetValue {
 public:
  NetValue() = default;
  NetValue(bool v) : v_(v) {}
  NetValue(uint8_t v) : v_(v) {}
  NetValue(int16_t v) : v_(v) {}
  NetValue(int32_t v) : v_(v) {}
  NetValue(float v) : v_(v) {}
  NetValue(double v) : v_(v) {}
  NetValue(std::string v) : v_(std::move(v)) {}
  NetValue(const char* v) : v_(std::string(v)) {}
  NetValue(std::vector<uint8_t> v) : v_(std::move(v)) {}
  NetValue(NetCustomValue v) : v_(std::move(v)) {}

  /// A value of a custom type; the type must be registered under `code` when it is sent.
  template <class T>
  static NetValue Custom(uint8_t code, T value) {
    return NetValue(NetCustomValue{code, std::any(std::move(value))});
  }

  ENetValueType Type() const { return static_cast<ENetValueType>(v_.index()); }
  bool IsNull() const { return v_.index() == 0; }

  /// The held value if it has exactly type T (bool, uint8_t, int16_t, int32_t, float, double,
  /// std::string, std::vector<uint8_t>, NetCustomValue), else nullptr.
  template <class T>
  const T* Get() const {
    return std::get_if<T>(&v_);
  }
  /// The held custom object if it is a T, else nullptr.
  template <class T>
  const T* GetCustom() const {
    const NetCustomValue* custom = std::get_if<NetCustomValue>(&v_);
    return custom ? std::any_cast<T>(&custom->value) : nullptr;
  }

  // One-line reads for game code: the value, or the fallback if the type differs.
  bool AsBool(bool fallback = false) const { return Or<bool>(fallback); }
  uint8_t AsByte(uint8_t fallback = 0) const { return Or<uint8_t>(fallback); }
  int16_t AsInt16(int16_t fallback = 0) const { return Or<int16_t>(fallback); }
  int32_t AsInt32(int32_t fallback = 0) const { return Or<int32_t>(fallback); }
  float AsFloat(float fallback = 0.0f) const { return Or<float>(fallback); }
  double AsDouble(double fallback = 0.0) const { return Or<double>(fallback); }
  std::string AsString(std::string fallback = {}) const { return Or<std::string>(std::move(fallback)); }
  std::vector<uint8_t> AsBytes() const { return Or<std::vector<uint8_t>>({}); }

  /// Equal type and value; custom values compare by code only.
  bool operator==(const NetValue& other) const;

 private:
  template <class T>
  T Or(T fallback) const {
    const T* v = std::get_if<T>(&v_);
    return v ? *v : std::move(fallback);
  }

  std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, float, double, std::string, std::vector<uint8_t>,
               NetCustomValue>
      v_;
};

/// Room or player properties, by key. Ordered, so every peer walks them the same way.
using NetProperties = std::map<std::string, NetValue>;

}  // namespace engine
