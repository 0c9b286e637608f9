// Atomic file replacement over POSIX calls: temp file, fsync, rename, fsync of the folder.
#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine {

EAtomicWriteFault AtomicFile::fault_ = EAtomicWriteFault::None;

namespace {

// Beyond this many numbered copies something is wrong with the folder; stop trying.
constexpr int kMaxAsideCopies = 1000;

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

bool Fail(std::string* error, const std::string& message, int errorNumber) {
  if (error) *error = errorNumber ? message + ": " + std::strerror(errorNumber) : message;
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Flushes the folder's entry list, so the rename itself survives a power cut. Some file systems
// cannot sync a folder; the file is already in place then, so that is not a failure of the write.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string* error) {
  const std::string folder = FolderOf(path);
  std::string tempPath = folder + "/." + std::filesystem::path(path).filename().string() + ".tmp.XXXXXX";
  std::vector<char> tempName(tempPath.begin(), tempPath.end());
  tempName.push_back('\0');

  if (fault_ == EAtomicWriteFault::CreateTemp) return Fail(error, "cannot create a temp file beside " + path, EIO);
  int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot create a temp file beside " + path, errno);
  tempPath = tempName.data();

  // From here on every failure removes the temp file, so the folder is left as it was.
  auto abandon = [&](const std::string& message, int errorNumber) {
    ::close(fd);
    ::unlink(tempPath.c_str());
    return Fail(error, message, errorNumber);
  };

  // Keep the permissions of the file we replace; a new file stays private to the user (0600).
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

  if (!WriteAll(fd, bytes)) return abandon("cannot write " + path, errno);
  if (fault_ == EAtomicWriteFault::WriteTemp) return abandon("cannot write " + path, EIO);
  if (::fsync(fd) != 0) return abandon("cannot flush " + path, errno);
  if (fault_ == EAtomicWriteFault::SyncTemp) return abandon("cannot flush " + path, EIO);
  if (::close(fd) != 0) {
    int closeError = errno;
    ::unlink(tempPath.c_str());
    return Fail(error, "cannot close " + path, closeError);
  }
  if (fault_ == EAtomicWriteFault::Rename || ::rename(tempPath.c_str(), path.c_str()) != 0) {
    int renameError = fault_ == EAtomicWriteFault::Rename ? EIO : errno;
    ::unlink(tempPath.c_str());
    return Fail(error, "cannot replace " + path, renameError);
  }
  SyncFolder(folder);
  return true;
}

std::optional<std::string> AtomicFile::Read(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

bool AtomicFile::MoveAside(const std::string& path, const std::string& suffix) {
  if (!Exists(path)) return false;
  std::string target = path + suffix;
  for (int copy = 1; Exists(target); ++copy) {
    if (copy > kMaxAsideCopies) return false;
    target = path + suffix + "." + std::to_string(copy);
  }
  if (::rename(path.c_str(), target.c_str()) != 0) return false;
  SyncFolder(FolderOf(path));
  return true;
}

}  // namespace engine
