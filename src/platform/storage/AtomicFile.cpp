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
AtomicFile::StepHook AtomicFile::hook_ = nullptr;
std::set<std::string> AtomicFile::refused_;

namespace {

constexpr std::string_view kTempMarker = ".tmp.";

std::string Key(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// A saves file the player replaced by a link to somewhere else is written where the link points,
// so the link stays a link.
std::string ThroughLinks(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::symlink) return path;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : target.string();
}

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

bool AtomicFile::Write(const std::string& givenPath, std::string_view bytes, std::string* error) {
  if (IsRefused(givenPath))
    return Fail(error, "not written: " + givenPath + " could not be read or kept aside, so it is left as it is", 0);
  const std::string path = ThroughLinks(givenPath);
  // Only a regular file is ever replaced: a device, a pipe or a folder in its place (or at the
  // end of its link) is left alone.
  struct stat target {};
  if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
    return Fail(error, "not written: " + givenPath + " is not a regular file, so it is left as it is", 0);
  const std::string folder = FolderOf(path);
  std::string tempPath = folder + "/." + std::filesystem::path(path).filename().string() + ".tmp.XXXXXX";
  std::vector<char> tempName(tempPath.begin(), tempPath.end());
  tempName.push_back('\0');

  if (fault_ == EAtomicWriteFault::CreateTemp) return Fail(error, "cannot create a temp file beside " + path, EIO);
  int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot create a temp file beside " + path, errno);
  tempPath = tempName.data();
  if (hook_) hook_(EAtomicWriteFault::CreateTemp, givenPath);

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
  if (hook_) hook_(EAtomicWriteFault::WriteTemp, givenPath);
  if (::fsync(fd) != 0) return abandon("cannot flush " + path, errno);
  if (fault_ == EAtomicWriteFault::SyncTemp) return abandon("cannot flush " + path, EIO);
  if (hook_) hook_(EAtomicWriteFault::SyncTemp, givenPath);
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
  if (hook_) hook_(EAtomicWriteFault::Rename, givenPath);
  return true;
}

std::optional<std::string> AtomicFile::Read(const std::string& path, std::string* error, size_t maxBytes) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Not blocking: opening a pipe would otherwise wait for a writer that never comes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int openError = errno;
    if (openError == ENOENT) return fail("there is no such file");
    if (openError == EACCES || openError == EPERM) return fail("the game is not allowed to read it");
    return fail(std::strerror(openError));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    bool folder = S_ISDIR(info.st_mode);
    ::close(fd);
    return fail(folder ? "it is a folder, not a file" : "it is not a regular file");
  }
  auto tooBig = [&] {
    return fail("it is bigger than the " + std::to_string(maxBytes) + " bytes such a file may hold");
  };
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return tooBig();
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int readError = errno;
      ::close(fd);
      return fail(std::string("reading it failed: ") + std::strerror(readError));
    }
    if (got == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
      ::close(fd);
      return tooBig();
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

namespace {

std::string AsideName(const std::string& path, const std::string& suffix, int copy) {
  return copy == 0 ? path + suffix : path + suffix + "." + std::to_string(copy);
}

// The name the next copy goes to: the first free of `suffix`, `suffix.1` ... When all are taken
// the oldest (`suffix`) is dropped and the others move down one, so the newest is always last.
std::optional<std::string> FreeAsideName(const std::string& path, const std::string& suffix) {
  const int last = AtomicFile::kAsideCopies - 1;
  for (int copy = 0; copy <= last; ++copy)
    if (!Exists(AsideName(path, suffix, copy))) return AsideName(path, suffix, copy);
  // Only a plain file or link is dropped; anything else in the way stops the rotation.
  if (::unlink(AsideName(path, suffix, 0).c_str()) != 0) return std::nullopt;
  for (int copy = 1; copy <= last; ++copy) {
    if (::rename(AsideName(path, suffix, copy).c_str(), AsideName(path, suffix, copy - 1).c_str()) != 0)
      return std::nullopt;
  }
  return AsideName(path, suffix, last);
}

}  // namespace

bool AtomicFile::IsRefused(const std::string& path) { return refused_.count(Key(path)) != 0; }

bool AtomicFile::MoveAside(const std::string& path, const std::string& suffix, std::string* keptAs) {
  if (!Exists(path)) return false;
  std::optional<std::string> target;
  if (fault_ != EAtomicWriteFault::KeepAside) target = FreeAsideName(path, suffix);
  if (!target || ::rename(path.c_str(), target->c_str()) != 0) {
    refused_.insert(Key(path));
    return false;
  }
  SyncFolder(FolderOf(path));
  if (keptAs) *keptAs = *target;
  return true;
}

bool AtomicFile::CopyAside(const std::string& path, std::string_view bytes, const std::string& suffix,
                           std::string* keptAs) {
  std::optional<std::string> target;
  if (fault_ != EAtomicWriteFault::KeepAside) target = FreeAsideName(path, suffix);
  if (!target || !Write(*target, bytes)) {
    refused_.insert(Key(path));
    return false;
  }
  if (keptAs) *keptAs = *target;
  return true;
}

int AtomicFile::RemoveStaleTemps(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // Our temp names: "." + file name + ".tmp." + six characters from mkostemp.
    size_t marker = name.rfind(kTempMarker);
    if (name.empty() || name.front() != '.' || marker == std::string::npos ||
        name.size() != marker + kTempMarker.size() + 6)
      continue;
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace engine
