// Storage log lines: stderr unless the host has routed them elsewhere.
#include "platform/storage/StorageLog.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {
std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void StorageLog(const std::string& message) {
  if (Sink()) {
    Sink()(message);
    return;
  }
  std::fprintf(stderr, "storage: %s\n", message.c_str());
}

void SetStorageLogSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

}  // namespace engine
