// ZLog: appending time-stamped lines.
#include "core/ZLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/engine/Log.h"
#include "platform/storage/DataFolder.h"

namespace spacetd {

int ZLog::fd_ = -1;

namespace {

// "[2024/03/01 9:05:07] ": four-digit year, two-digit month, day, minutes and seconds, the hour
// from 0 to 23 without a leading zero.
std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "[%04d/%02d/%02d %d:%02d:%02d] ", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

std::string ZLog::FilePath() { return engine::DataFolder::File(kFileName); }

void ZLog::Write(const std::string& text) {
  if (fd_ < 0) {
    // Appending, never rewriting: a failed write can cost at most the line being written.
    fd_ = ::open(FilePath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      engine::Log::Error("Cannot open " + FilePath() + ": " + std::strerror(errno));
      return;
    }
    WriteLine("Starting logging");
  }
  WriteLine(text);
}

void ZLog::WriteLine(const std::string& text) {
  // One write call per line, unbuffered, so each line reaches the file whole and at once.
  std::string line = Stamp() + text + "\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      engine::Log::Error("Cannot write " + FilePath() + ": " + std::strerror(errno));
      return;
    }
    done += static_cast<size_t>(written);
  }
}

void ZLog::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace spacetd
