// PlayerStateList: reading and writing "saves.bin".
#include "frontend/PlayerStateList.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "frontend/SaveGraphReader.h"
#include "frontend/SaveGraphWriter.h"
#include "frontend/SaveStreamReader.h"
#include "platform/engine/Log.h"
#include "platform/serial/NrbfError.h"
#include "platform/serial/NrbfReader.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

namespace spacetd {
namespace {

// Why the bytes are not a save list, or nothing when they are one.
std::optional<std::string> ParseFile(const std::string& bytes, PlayerStateList& list) {
  try {
    list = PlayerStateList::Parse(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } catch (const engine::NrbfError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

}  // namespace

PlayerStateList PlayerStateList::Parse(std::span<const uint8_t> bytes) {
  if (std::optional<PlayerStateList> list = SaveStreamReader::TryRead(bytes)) return std::move(*list);
  engine::NrbfReader reader;
  std::optional<engine::NrbfValue> root = reader.Read(bytes);
  if (!root) throw engine::NrbfError(reader.Error());
  return SaveGraphReader().List(*root);
}

PlayerStateList PlayerStateList::LoadFromFile(const std::string& path) {
  std::string readError;
  std::optional<std::string> bytes = engine::AtomicFile::Read(path, &readError);
  PlayerStateList list;
  std::optional<std::string> problem;
  if (bytes) {
    problem = ParseFile(*bytes, list);
    if (!problem) return list;
  } else {
    // Something there that cannot be read is kept aside like a damaged file; only nothing is no saves.
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return {};
    problem = readError;
  }
  // Starting with no saves is the fallback; overwriting the file would make it final.
  std::string keptAs;
  bool kept = engine::AtomicFile::MoveAside(path, ".bad", &keptAs);
  engine::Log::Warning("Saves file " + path + " is unreadable (" + *problem + "); " +
                       (kept ? "kept it aside as " + keptAs + " and started with no saves"
                             : "could not move it aside, so no saves are written over it this run"));
  return {};
}

bool PlayerStateList::SaveToFile(const std::string& path, std::string* error) const {
  std::vector<uint8_t> bytes = SaveGraphWriter::Write(*this);
  std::string problem;
  if (engine::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                &problem)) {
    return true;
  }
  // A read-only data folder was said once when it was taken.
  if (!engine::DataFolder::ReadOnly()) engine::Log::Error("Saves not written to " + path + ": " + problem);
  if (error) *error = problem;
  return false;
}

}  // namespace spacetd
