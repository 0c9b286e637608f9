// Where the storage layer reports what went wrong: stderr by default, or a sink the host installs.
#pragma once
#include <functional>
#include <string>

namespace engine {

/// Writes one line about a storage problem (a bad file, a failed write).
void StorageLog(const std::string& message);

/// Sends storage lines to `sink` instead of stderr (the engine log, a test); an empty sink restores stderr.
void SetStorageLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
