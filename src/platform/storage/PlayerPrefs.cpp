// Preferences in memory, written atomically as one JSON file with a section per value type:
//   { "int": { "key": 1 }, "float": { "volume": 0.5 }, "string": { "name": "Ann" } }
#include "platform/storage/PlayerPrefs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/StorageLog.h"

namespace engine {

namespace {

using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

struct Store {
  std::map<std::string, Value> values;
  std::string path;
  bool loaded = false;
  bool dirty = false;
  // Set when a file we could not read could not be moved aside either: writing would destroy it.
  bool blocked = false;
  bool failureReported = false;

  bool WriteFile();
  // Whatever changed after the last frame's flush still reaches the disk when the program ends.
  ~Store() {
    try {
      if (dirty) WriteFile();
    } catch (...) {
    }
  }
};

Store& TheStore() {
  static Store store;
  return store;
}

// JSON has no NaN or infinities, so those floats are kept as strings.
Json FloatToJson(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The shortest text that reads back as the same float, so the file shows 0.1 rather than 0.100000001.
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::strtod(std::string(text, end).c_str(), nullptr);
}

bool FloatFromJson(const Json& json, float& out) {
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == "NaN") out = std::numeric_limits<float>::quiet_NaN();
    else if (text == "Infinity") out = std::numeric_limits<float>::infinity();
    else if (text == "-Infinity") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
  }
  if (!json.is_number()) return false;
  double value = json.get<double>();
  if (std::fabs(value) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(value);
  return true;
}

bool IntFromJson(const Json& json, int& out) {
  if (json.is_number_integer() && !json.is_number_unsigned()) {
    auto value = json.get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(value);
    return true;
  }
  if (json.is_number_unsigned()) {
    auto value = json.get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(value);
    return true;
  }
  return false;
}

Json ToJson(const std::map<std::string, Value>& values) {
  Json doc = {{"int", Json::object()}, {"float", Json::object()}, {"string", Json::object()}};
  for (const auto& [key, value] : values) {
    if (auto* i = std::get_if<int>(&value)) doc["int"][key] = *i;
    else if (auto* f = std::get_if<float>(&value)) doc["float"][key] = FloatToJson(*f);
    else doc["string"][key] = std::get<std::string>(value);
  }
  return doc;
}

// Takes every entry it understands; false when anything in the file was left out, so the caller
// keeps the original aside before it is rewritten.
bool FromJson(const Json& doc, std::map<std::string, Value>& values, const std::string& path) {
  if (!doc.is_object()) {
    StorageLog(path + ": expected an object at the top");
    return false;
  }
  bool clean = true;
  auto reject = [&](const std::string& where, const std::string& why) {
    StorageLog(path + ": " + where + ": " + why + "; left out");
    clean = false;
  };
  for (const auto& [section, entries] : doc.items()) {
    if (section != "int" && section != "float" && section != "string") {
      reject(section, "unknown section");
      continue;
    }
    if (!entries.is_object()) {
      reject(section, "expected an object");
      continue;
    }
    for (const auto& [key, json] : entries.items()) {
      const std::string where = section + "." + key;
      if (values.count(key)) {
        reject(where, "key already has a value of another type");
      } else if (section == "int") {
        int value = 0;
        if (IntFromJson(json, value)) values[key] = value;
        else reject(where, "expected a 32-bit integer");
      } else if (section == "float") {
        float value = 0;
        if (FloatFromJson(json, value)) values[key] = value;
        else reject(where, "expected a number");
      } else if (json.is_string()) {
        values[key] = json.get<std::string>();
      } else {
        reject(where, "expected a string");
      }
    }
  }
  return clean;
}

bool Store::WriteFile() {
  // Nothing is saved to a read-only data folder; the values live on for this run.
  if (blocked || DataFolder::ReadOnly()) return false;
  DataFolder::EnsureFolder(std::filesystem::path(path).parent_path().string());
  // Text that is not valid UTF-8 is written with replacement characters rather than failing the save.
  std::string text = ToJson(values).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  std::string error;
  if (!AtomicFile::Write(path, text, &error)) {
    if (!failureReported && !DataFolder::ReadOnly()) StorageLog("cannot save preferences: " + error);
    failureReported = true;
    return false;
  }
  dirty = false;
  failureReported = false;
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

void LoadInto(Store& store) {
  store.values.clear();
  store.path = DataFolder::File(PlayerPrefs::kFileName);
  store.loaded = true;
  store.dirty = false;
  store.blocked = false;
  store.failureReported = false;
  if (!Exists(store.path)) return;

  bool clean = false;
  std::string readError;
  auto text = AtomicFile::Read(store.path, &readError);
  if (!text) {
    StorageLog("cannot read the preferences file " + store.path + " (" + readError + ")");
  } else {
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded()) StorageLog(store.path + ": not valid JSON");
    else clean = FromJson(doc, store.values, store.path);
  }
  if (clean) return;

  // A copy of what was read goes aside first; the file itself is then replaced whole by what could
  // be used, so a kill at any moment leaves a preferences file to start from.
  std::string keptAs;
  bool kept = text ? AtomicFile::CopyAside(store.path, *text, ".bad", &keptAs)
                   : AtomicFile::MoveAside(store.path, ".bad", &keptAs);
  if (kept) {
    StorageLog("kept a copy of the unusable preferences file as " + keptAs);
    if (text) store.dirty = !store.WriteFile();
  } else {
    StorageLog("cannot keep " + store.path + " aside; preferences will not be saved this run");
    store.blocked = true;
  }
}

Store& Loaded() {
  Store& store = TheStore();
  if (!store.loaded) LoadInto(store);
  return store;
}

template <class T>
const T* Find(const std::string& key) {
  const auto& values = Loaded().values;
  auto it = values.find(key);
  return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

void Set(const std::string& key, Value value) {
  Store& store = Loaded();
  auto it = store.values.find(key);
  if (it != store.values.end() && it->second == value) return;
  store.values[key] = std::move(value);
  store.dirty = true;
}

}  // namespace

bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  const int* value = Find<int>(key);
  return value ? *value : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  const float* value = Find<float>(key);
  return value ? *value : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  const std::string* value = Find<std::string>(key);
  return value ? *value : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, value); }

void PlayerPrefs::SetFloat(const std::string& key, float value) {
  // NaN never equals itself, so compare bit patterns to see whether anything changed.
  const float* old = Find<float>(key);
  if (old && std::memcmp(old, &value, sizeof value) == 0) return;
  Store& store = Loaded();
  store.values[key] = value;
  store.dirty = true;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PlayerPrefs::DeleteKey(const std::string& key) {
  Store& store = Loaded();
  if (store.values.erase(key)) store.dirty = true;
}

void PlayerPrefs::DeleteAll() {
  Store& store = Loaded();
  if (store.values.empty()) return;
  store.values.clear();
  store.dirty = true;
}

bool PlayerPrefs::Save() {
  Store& store = Loaded();
  return !store.dirty || store.WriteFile();
}

void PlayerPrefs::Flush() {
  Store& store = TheStore();
  if (store.loaded && store.dirty) store.WriteFile();
}

void PlayerPrefs::Load() { LoadInto(TheStore()); }

void PlayerPrefs::Reset() {
  Store& store = TheStore();
  store.values.clear();
  store.loaded = false;
  store.dirty = false;
}

}  // namespace engine
