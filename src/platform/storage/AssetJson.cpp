// Reading and checking designer JSON.
#include "platform/storage/AssetJson.h"

#include <cmath>

#include "platform/storage/AtomicFile.h"

namespace engine {

namespace {

using Json = nlohmann::json;

std::string Join(const std::string& path, const std::string& field) { return path.empty() ? field : path + "." + field; }

// The first number no field can hold, with where it is; false when there is none.
bool FindBadNumber(const Json& value, const std::string& path, std::string& where) {
  switch (value.type()) {
    case Json::value_t::object:
      for (const auto& [key, child] : value.items())
        if (FindBadNumber(child, Join(path, key), where)) return true;
      return false;
    case Json::value_t::array:
      for (size_t i = 0; i < value.size(); ++i)
        if (FindBadNumber(value[i], path + "[" + std::to_string(i) + "]", where)) return true;
      return false;
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      if (std::isfinite(number) && std::fabs(number) <= AssetJson::kMaxNumber) return false;
      break;
    }
    case Json::value_t::number_integer: {
      const int64_t number = value.get<int64_t>();
      const auto limit = static_cast<int64_t>(AssetJson::kMaxNumber);
      if (number >= -limit && number <= limit) return false;
      break;
    }
    case Json::value_t::number_unsigned:
      if (value.get<uint64_t>() <= static_cast<uint64_t>(AssetJson::kMaxNumber)) return false;
      break;
    default:
      return false;
  }
  where = path;
  return true;
}

}  // namespace

Json AssetJson::Parse(const std::string& text, const std::string& file) {
  Json doc;
  try {
    // Designers may leave comments in their files.
    doc = Json::parse(text, nullptr, true, true);
  } catch (const Json::exception& e) {
    throw AssetError(file, "", text.empty() ? "the file is empty" : std::string("not valid JSON: ") + e.what());
  }
  std::string where;
  if (FindBadNumber(doc, "", where))
    throw AssetError(file, where, "a number beyond +-2147483647 (or not finite), which no setting can hold");
  return doc;
}

std::optional<std::string> AssetJson::ReadText(const std::string& file, std::string& error) {
  return AtomicFile::Read(file, &error, kMaxFileBytes);
}

std::optional<Json> AssetJson::ReadFile(const std::string& file, std::string& error) {
  std::optional<std::string> text = ReadText(file, error);
  if (!text) return std::nullopt;
  return Parse(*text, file);
}

AssetError AssetJson::Explain(const std::exception& error, const std::string& file) {
  if (const auto* asset = dynamic_cast<const AssetError*>(&error)) return *asset;
  return AssetError(file, "", std::string("a value of the wrong kind: ") + error.what());
}

}  // namespace engine
