// The engine log.
#include "platform/engine/Log.h"

#include <cstdio>
#include <map>

namespace engine {

ELogLevel Log::echoLevel_ = ELogLevel::Warning;
bool Log::echo_ = true;

namespace {
std::map<int, Log::Listener>& Listeners() {
  // Built on first use, so a listener can be added even while other files' static objects are
  // still being initialised.
  static std::map<int, Log::Listener> listeners;
  return listeners;
}
int nextListenerId = 1;
}  // namespace

void Log::Write(ELogLevel level, const std::string& message) {
  // The echo switch and level only limit what goes to stderr; listeners below get messages of
  // every level.
  if (echo_ && level >= echoLevel_) {
    const char* prefix = level == ELogLevel::Error ? "error: " : level == ELogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
  }
  // A listener may remove itself while we call it.
  auto snapshot = Listeners();
  // Ids only rise, so map order is the order of adding. A listener added during this loop first
  // hears the next message.
  for (auto& [id, listener] : snapshot) listener(level, message);
}

int Log::AddListener(Listener listener) {
  int id = nextListenerId++;
  Listeners()[id] = std::move(listener);
  return id;
}

void Log::RemoveListener(int id) { Listeners().erase(id); }

LogCapture::LogCapture() {
  // The lambda holds this object's address, so the destructor has to take it off the list.
  id_ = Log::AddListener([this](ELogLevel, const std::string& line) { lines_.push_back(line); });
}
LogCapture::~LogCapture() { Log::RemoveListener(id_); }

bool LogCapture::Contains(const std::string& text) const {
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine
