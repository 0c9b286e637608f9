// Stream encoding of single primitive values, shared by the MS-NRBF reader and writer.
#pragma once
#include <string_view>

#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/NrbfPrimitive.h"

namespace engine {

/// Little-endian fixed sizes, except: a char is its UTF-8 bytes (one to three; a lone UTF-16
/// surrogate has none), a decimal is its text as a length-prefixed string.
struct NrbfPrimitiveCodec {
  /// "-12.50": optional minus, digits, optional point and digits, as .NET prints a decimal.
  static bool IsDecimalText(std::string_view text);
  static bool WriteChar(ByteWriter& out, char16_t value);
  static bool ReadChar(ByteReader& in, char16_t& value);

  /// False when the value cannot be encoded (a lone surrogate, a malformed decimal).
  template <NrbfPrimitiveType T>
  static bool Write(ByteWriter& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) out.WriteBool(value);
    else if constexpr (std::is_same_v<T, uint8_t>) out.WriteU8(value);
    else if constexpr (std::is_same_v<T, int8_t>) out.WriteI8(value);
    else if constexpr (std::is_same_v<T, char16_t>) return WriteChar(out, value);
    else if constexpr (std::is_same_v<T, int16_t>) out.WriteI16(value);
    else if constexpr (std::is_same_v<T, uint16_t>) out.WriteU16(value);
    else if constexpr (std::is_same_v<T, int32_t>) out.WriteI32(value);
    else if constexpr (std::is_same_v<T, uint32_t>) out.WriteU32(value);
    else if constexpr (std::is_same_v<T, int64_t>) out.WriteI64(value);
    else if constexpr (std::is_same_v<T, uint64_t>) out.WriteU64(value);
    else if constexpr (std::is_same_v<T, float>) out.WriteF32(value);
    else if constexpr (std::is_same_v<T, double>) out.WriteF64(value);
    else if constexpr (std::is_same_v<T, NrbfDecimal>) {
      if (!IsDecimalText(value.text)) return false;
      out.WriteString(value.text);
    } else if constexpr (std::is_same_v<T, NrbfDateTime>) out.WriteI64(value.raw);
    else if constexpr (std::is_same_v<T, NrbfTimeSpan>) out.WriteI64(value.ticks);
    return true;
  }

  /// False (and the reader marked failed) when the bytes run out or do not encode a value.
  template <NrbfPrimitiveType T>
  static bool Read(ByteReader& in, T& value) {
    if constexpr (std::is_same_v<T, bool>) value = in.ReadBool();
    else if constexpr (std::is_same_v<T, uint8_t>) value = in.ReadU8();
    else if constexpr (std::is_same_v<T, int8_t>) value = in.ReadI8();
    else if constexpr (std::is_same_v<T, char16_t>) return ReadChar(in, value);
    else if constexpr (std::is_same_v<T, int16_t>) value = in.ReadI16();
    else if constexpr (std::is_same_v<T, uint16_t>) value = in.ReadU16();
    else if constexpr (std::is_same_v<T, int32_t>) value = in.ReadI32();
    else if constexpr (std::is_same_v<T, uint32_t>) value = in.ReadU32();
    else if constexpr (std::is_same_v<T, int64_t>) value = in.ReadI64();
    else if constexpr (std::is_same_v<T, uint64_t>) value = in.ReadU64();
    else if constexpr (std::is_same_v<T, float>) value = in.ReadF32();
    else if constexpr (std::is_same_v<T, double>) value = in.ReadF64();
    else if constexpr (std::is_same_v<T, NrbfDecimal>) {
      value.text = in.ReadString();
      if (in.Ok() && !IsDecimalText(value.text)) in.Fail();
    } else if constexpr (std::is_same_v<T, NrbfDateTime>) value.raw = in.ReadI64();
    else if constexpr (std::is_same_v<T, NrbfTimeSpan>) value.ticks = in.ReadI64();
    return in.Ok();
  }
};

}  // namespace engine
