// Custom value types sent over the room protocol, registered by a byte code.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {

/// Code -> serialiser and deserialiser for one C++ type. The deserialiser gets exactly the bytes
/// the serialiser wrote (the wire keeps the length) and returns nullopt for bytes it rejects; a
/// message carrying a rejected or unregistered custom value is dropped whole.
class NetCustomTypes {
 public:
  template <class T>
  using Serialise = std::function<void(const T&, std::vector<uint8_t>&)>;
  template <class T>
  using Deserialise = std::function<std::optional<T>(std::span<const uint8_t>)>;

  /// Registers T under `code`. Returns false (and changes nothing) if the code is taken.
  template <class T>
  bool Register(uint8_t code, Serialise<T> write, Deserialise<T> read) {
    if (!write || !read) return false;
    Entry entry;
    entry.write = [write = std::move(write)](const std::any& value, std::vector<uint8_t>& out) {
      const T* typed = std::any_cast<T>(&value);
      if (!typed) return false;
      write(*typed, out);
      return true;
    };
    entry.read = [read = std::move(read)](std::span<const uint8_t> bytes) -> std::optional<std::any> {
      std::optional<T> typed = read(bytes);
      if (!typed) return std::nullopt;
      return std::any(std::move(*typed));
    };
    return entries_.emplace(code, std::move(entry)).second;
  }

  bool Has(uint8_t code) const { return entries_.count(code) != 0; }

  /// Appends the serialised `value`; false if the code is unknown or the value has another type.
  bool Write(uint8_t code, const std::any& value, std::vector<uint8_t>& out) const;
  std::optional<std::any> Read(uint8_t code, std::span<const uint8_t> bytes) const;

 private:
  struct Entry {
    std::function<bool(const std::any&, std::vector<uint8_t>&)> write;
    std::function<std::optional<std::any>(std::span<const uint8_t>)> read;
  };
  std::unordered_map<uint8_t, Entry> entries_;
};

}  // namespace engine
