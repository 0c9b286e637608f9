// Protected preferences: { "key": { "value": 1, "tag": "<16 hex digits>" }, ... } in protected.json.
#include "platform/storage/ProtectedPrefs.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <tuple>
#include <utility>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SipHash.h"
#include "platform/storage/StorageLog.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Tags of other uses of the same secret can never collide with these.
constexpr std::string_view kTagDomain{"spacetd.protected.1\0", 20};

// Keeps integers in memory and writes the whole map to one JSON file, each value beside a keyed
// tag made from its key and number. First use goes through Loaded into LoadInto, which obtains the
// secret before reading any values, because FromJson recomputes each tag with it and admits only
// the entries that match. Setting and deleting mark the store dirty and call WriteFile at once;
// dirty stays set when that fails, so a later change or the destructor tries again. One Store,
// reached through TheStore, holds all of this state.
struct Store {
  SipKey secret{};
  std::map<std::string, int> values;
  std::string path;
  bool loaded = false;
  bool dirty = false;
  // Set when a file we could not use could not be moved aside either: writing would destroy it.
  bool blocked = false;

  bool WriteFile();
  // Last try for changes that a failed write left pending. An exception leaving a destructor would
  // end the program through std::terminate, so it is dropped here.
  ~Store() {
    try {
      if (dirty) WriteFile();
    } catch (...) {
    }
  }
};

// Built on the first call and destroyed at program exit, which is what runs the final write in the
// destructor.
Store& TheStore() {
  static Store store;
  return store;
}

// Shifting fixes the byte order whatever the machine's own is, so a tag comes out the same
// everywhere: 258 is appended as 02 01 00 00.
void AppendLittleEndian32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Changing the order, the widths or the domain prefix of this message makes every tag already on
// disk stop matching.
std::string Tag(const SipKey& secret, const std::string& key, int value) {
  // The key's length goes first, so no two (key, value) pairs hash the same bytes.
  std::string message(kTagDomain);
  AppendLittleEndian32(message, static_cast<uint32_t>(key.size()));
  message += key;
  // The cast keeps negative numbers well defined: -1 becomes 0xffffffff and is hashed as four ff
  // bytes.
  AppendLittleEndian32(message, static_cast<uint32_t>(value));
  // Sixteen digits and the terminator. Zero padding keeps small hashes at full length, which the
  // size check in SameTag depends on.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(SipHash24(secret, message)));
  return hex;
}

// Compares without stopping at the first difference, so timing says nothing about the right tag.
bool SameTag(const std::string& a, const std::string& b) {
  // Tag yields 16 characters every time, so a stored tag of another length cannot match; equal
  // sizes also keep b[i] below within range.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// Writes lowercase digits, the only letters SecretFromHex accepts.
std::string SecretToHex(const SipKey& secret) {
  std::string hex;
  char pair[3];
  for (uint8_t byte : secret) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

// Reverses SecretToHex, after dropping the newline that LoadSecret appends. Anything but exactly
// 32 lowercase hex digits gives nullopt, which makes LoadSecret replace the key.
std::optional<SipKey> SecretFromHex(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.size() != 32) return std::nullopt;
  SipKey secret{};
  for (size_t i = 0; i < secret.size(); ++i) {
    unsigned value = 0;
    for (char c : text.substr(i * 2, 2)) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      // Two digits make a byte: "a7" gives 10, then 10 * 16 + 7 = 167.
      value = value * 16 + static_cast<unsigned>(digit);
    }
    secret[i] = static_cast<uint8_t>(value);
  }
  return secret;
}

SipKey NewSecret() {
  SipKey secret{};
  try {
    // Both creating the device and drawing from it may throw, so the whole fill sits inside the
    // try.
    std::random_device device;
    for (size_t i = 0; i < secret.size(); i += 4) {
      uint32_t word = device();
      for (size_t b = 0; b < 4; ++b) secret[i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    return secret;
  } catch (const std::exception& e) {
    // Without a random device the tags still catch hand edits; they are only easier to forge.
    StorageLog(std::string("no random device for the protected-prefs secret (") + e.what() + "); using the clock");
  }
  // The clock fills the first eight bytes and the address of this local the other eight,
  // overwriting whatever an interrupted random fill left.
  auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  auto place = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&secret));
  for (size_t i = 0; i < 8; ++i) {
    secret[i] = static_cast<uint8_t>(now >> (8 * i));
    secret[i + 8] = static_cast<uint8_t>(place >> (8 * i));
  }
  return secret;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The secret, and whether it had to be made anew (none stored, or the stored one unusable).
std::pair<SipKey, bool> LoadSecret() {
  const std::string path = DataFolder::File(ProtectedPrefs::kSecretFileName);
  if (Exists(path)) {
    // Preset for a file that can be read but does not parse as a key; Read gets the same string
    // for its own reason.
    std::string readError = "not a key the game wrote";
    auto text = AtomicFile::Read(path, &readError);
    if (text) {
      if (auto secret = SecretFromHex(*text)) return {*secret, false};
    }
    // This must come before the new secret is written to the same path, or the old file would be
    // overwritten.
    bool kept = AtomicFile::MoveAside(path);
    StorageLog("the key that protects completed rounds (" + path + ") is unusable (" + readError + "); " +
               (kept ? "kept it aside with the suffix .bad" : "could not move it aside"));
  }
  SipKey secret = NewSecret();
  std::string error;
  // A failed write is not fatal: the new secret is still returned and serves for this run.
  if (!AtomicFile::Write(path, SecretToHex(secret) + "\n", &error) && !DataFolder::ReadOnly())
    StorageLog("cannot store the protected-prefs secret (" + error + "); values saved now will not verify next run");
  return {secret, true};
}

// The range is checked at full width before narrowing, so 3000000000 is refused instead of
// wrapping. The parser stores non-negative integers as unsigned, hence the two branches; 1.0 is a
// float and is refused.
bool IntFromJson(const Json& json, int& out) {
  if (!json.is_number_integer()) return false;
  if (json.is_number_unsigned()) {
    if (json.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
  } else {
    auto value = json.get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
  }
  out = json.get<int>();
  return true;
}

// Takes every entry whose tag matches; false when anything was left out.
bool FromJson(const Json& doc, Store& store) {
  if (!doc.is_object()) {
    StorageLog(store.path + ": expected an object at the top");
    return false;
  }
  bool clean = true;
  for (const auto& [key, entry] : doc.items()) {
    int value = 0;
    // The const operator[] requires the member to exist, so contains has to be asked first.
    const Json* tag = entry.is_object() && entry.contains("tag") ? &entry["tag"] : nullptr;
    // The order matters here too: "value" is looked up only once it is known to exist. An entry
    // with a third member is refused.
    bool wellFormed = entry.is_object() && entry.size() == 2 && entry.contains("value") &&
                      IntFromJson(entry["value"], value) && tag && tag->is_string();
    if (!wellFormed) {
      StorageLog(store.path + ": " + key + ": expected { \"value\": <integer>, \"tag\": <text> }; ignored");
      clean = false;
    } else if (!SameTag(tag->get<std::string>(), Tag(store.secret, key, value))) {
      // The tag covers the key as well as the number, so a value and tag copied under another key
      // also end up here.
      StorageLog(store.path + ": " + key + ": changed outside the game; ignored");
      clean = false;
    } else {
      store.values[key] = value;
    }
  }
  return clean;
}

bool Store::WriteFile() {
  // Nothing is saved to a read-only data folder; the values live on for this run.
  if (blocked || DataFolder::ReadOnly()) return false;
  // Starting from an object makes an empty map save as {}. A default Json would save as null,
  // which FromJson rejects.
  Json doc = Json::object();
  for (const auto& [key, value] : values) doc[key] = {{"value", value}, {"tag", Tag(secret, key, value)}};
  DataFolder::EnsureFolder(std::filesystem::path(path).parent_path().string());
  std::string error;
  if (!AtomicFile::Write(path, doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", &error)) {
    if (!DataFolder::ReadOnly()) StorageLog("cannot save protected preferences: " + error);
    return false;
  }
  dirty = false;
  return true;
}

void LoadInto(Store& store) {
  store.values.clear();
  store.loaded = true;
  store.dirty = false;
  store.blocked = false;
  bool freshSecret = false;
  // Loaded even when no values file exists, since the first WriteFile needs the secret to tag its
  // entries.
  std::tie(store.secret, freshSecret) = LoadSecret();
  store.path = DataFolder::File(ProtectedPrefs::kFileName);
  if (!Exists(store.path)) return;
  if (freshSecret) {
    // Values tagged with a key that is gone can never verify: keep them aside in one piece and say
    // so once, rather than reporting each of them as changed outside the game.
    std::string keptAs;
    if (AtomicFile::MoveAside(store.path, ".bad", &keptAs)) {
      StorageLog("the key for " + store.path + " was missing or unusable; kept the protected values aside as " +
                 keptAs + " and started them afresh");
    } else {
      StorageLog("the key for " + store.path + " was missing or unusable and the file could not be kept aside; "
                 "protected values will not be saved this run");
      store.blocked = true;
    }
    return;
  }

  // Stays false for an unreadable file, for invalid JSON and for a file with even one refused
  // entry; all three go on to the set-aside step below.
  bool clean = false;
  std::string readError;
  auto text = AtomicFile::Read(store.path, &readError);
  if (!text) {
    StorageLog("cannot read " + store.path + " (" + readError + ")");
  } else {
    // The false turns parse exceptions off; bad input comes back as a discarded value.
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded()) StorageLog(store.path + ": not valid JSON");
    else clean = FromJson(doc, store);
  }
  if (clean) return;

  std::string keptAs;
  // Text already read is saved as a copy, leaving the original in place until WriteFile replaces
  // it. An unreadable file can only be moved.
  bool kept = text ? AtomicFile::CopyAside(store.path, *text, ".bad", &keptAs)
                   : AtomicFile::MoveAside(store.path, ".bad", &keptAs);
  if (kept) {
    StorageLog("kept a copy of the rejected protected preferences as " + keptAs);
    // Rewrites the file with just the accepted entries, so the next load does not report the same
    // ones again. If that fails, dirty keeps the rewrite pending.
    if (text) store.dirty = !store.WriteFile();
  } else {
    StorageLog("cannot move " + store.path + " aside; protected preferences will not be saved this run");
    // From here WriteFile refuses, so SetInt returns false while its values stay readable for this
    // run.
    store.blocked = true;
  }
}

Store& Loaded() {
  Store& store = TheStore();
  if (!store.loaded) LoadInto(store);
  return store;
}

}  // namespace

bool ProtectedPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

int ProtectedPrefs::GetInt(const std::string& key, int defaultValue) {
  const auto& values = Loaded().values;
  auto it = values.find(key);
  return it == values.end() ? defaultValue : it->second;
}

bool ProtectedPrefs::SetInt(const std::string& key, int value) {
  Store& store = Loaded();
  auto it = store.values.find(key);
  // An unchanged value skips the write only when nothing is pending. After a failed save, setting
  // the same number again retries it, so true is not returned while a change is unsaved.
  if (it != store.values.end() && it->second == value && !store.dirty) return true;
  store.values[key] = value;
  store.dirty = true;
  return store.WriteFile();
}

void ProtectedPrefs::DeleteKey(const std::string& key) {
  Store& store = Loaded();
  if (!store.values.erase(key)) return;
  store.dirty = true;
  // The result is dropped because dirty already records a failure for the next attempt.
  store.WriteFile();
}

// The secret, path and blocked flag keep their old values until LoadInto sets them again. Clearing
// dirty stops the destructor from writing the emptied map.
void ProtectedPrefs::Reset() {
  Store& store = TheStore();
  store.values.clear();
  store.loaded = false;
  store.dirty = false;
}

}  // namespace engine
