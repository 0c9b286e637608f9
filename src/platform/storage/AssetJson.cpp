// Reading and checking designer JSON.
#include "platform/storage/AssetJson.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "platform/storage/AtomicFile.h"

namespace engine {

namespace {

using Json = nlohmann::json;

std::string Join(const std::string& path, const std::string& field) { return path.empty() ? field : path + "." + field; }

bool NumberFits(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      return std::isfinite(number) && std::fabs(number) <= AssetJson::kMaxNumber;
    }
    case Json::value_t::number_integer: {
      const int64_t number = value.get<int64_t>();
      const auto limit = static_cast<int64_t>(AssetJson::kMaxNumber);
      return number >= -limit && number <= limit;
    }
    case Json::value_t::number_unsigned:
      return value.get<uint64_t>() <= static_cast<uint64_t>(AssetJson::kMaxNumber);
    default:
      return true;
  }
}

// The place of the first value no reader can take (a number no field holds, or nesting deeper
// than any designer file has), with what is wrong there; false when there is none. Walked with
// a stack of its own, so no file can exhaust the program's.
bool FindBadValue(const Json& doc, std::string& where, std::string& problem) {
  struct Place {
    const Json* value;
    std::string path;
    size_t depth;
  };
  std::vector<Place> open = {{&doc, "", 0}};
  while (!open.empty()) {
    Place place = std::move(open.back());
    open.pop_back();
    const Json& value = *place.value;
    if (place.depth > AssetJson::kMaxDepth) {
      where = place.path;
      problem = "nested deeper than " + std::to_string(AssetJson::kMaxDepth) + " levels";
      return true;
    }
    if (!NumberFits(value)) {
      where = place.path;
      problem = "a number beyond +-2147483647 (or not finite), which no setting can hold";
      return true;
    }
    // Children go on the stack last first, so the first bad value in the file is the one told.
    if (value.is_object()) {
      std::vector<Place> children;
      for (const auto& [key, child] : value.items()) children.push_back({&child, Join(place.path, key), place.depth + 1});
      open.insert(open.end(), std::make_move_iterator(children.rbegin()), std::make_move_iterator(children.rend()));
    } else if (value.is_array()) {
      for (size_t i = value.size(); i-- > 0;)
        open.push_back({&value[i], place.path + "[" + std::to_string(i) + "]", place.depth + 1});
    }
  }
  return false;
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
  std::string where, problem;
  if (FindBadValue(doc, where, problem)) throw AssetError(file, where, problem);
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
