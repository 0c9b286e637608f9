// The data folder: --data-dir when given, otherwise the XDG data home.
#include "platform/storage/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/StorageLog.h"

namespace engine {

std::string DataFolder::root_;
bool DataFolder::readOnly_ = false;

namespace {
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

std::string DataFolder::DefaultRoot() {
  // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
  std::string dataHome = Environment("XDG_DATA_HOME");
  if (!dataHome.empty() && dataHome.front() == '/') return dataHome + "/spacetd";
  std::string home = Environment("HOME");
  if (!home.empty()) return home + "/.local/share/spacetd";
  return ".spacetd";
}

std::string DataFolder::Path() {
  std::string path = root_.empty() ? DefaultRoot() : root_;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  EnsureFolder(path);
  return path;
}

bool DataFolder::EnsureFolder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directories(path, ec);
  std::error_code checkError;
  if (ec || !std::filesystem::is_directory(path, checkError)) {
    // Said once per folder: the data folder is asked for on every file the game touches.
    static std::set<std::string> told;
    if (told.insert(path).second)
      StorageLog("cannot create the folder " + path + ": " + (ec ? ec.message() : "a file is in the way"));
    return false;
  }
  return true;
}

bool DataFolder::Lock(std::string& error) {
  // One lock per process: taking the same folder again keeps it; another folder lets the old one go.
  static int lockFd = -1;
  static std::string lockedFolder;
  const std::string folder = Path();
  if (lockFd >= 0 && lockedFolder == folder) return true;
  if (lockFd >= 0) {
    ::close(lockFd);
    lockFd = -1;
  }
  const std::string path = folder + "/" + kLockFileName;
  readOnly_ = false;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int openError = errno;
    if (openError != EROFS && openError != EACCES && openError != EPERM && openError != ENOENT && openError != ENOTDIR) {
      error = "cannot open " + path + " to take the data folder: " + std::strerror(openError);
      return false;
    }
    // A folder this game cannot write: it plays without saving. A lock file that is there is
    // still taken, so a game that can write the folder keeps this one from reading it half-saved.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      error = "another game is already using the data folder " + folder + "; close it first (or pass --data-dir)";
      return false;
    }
    lockFd = fd;
    lockedFolder = folder;
    readOnly_ = true;
    StorageLog("the data folder " + folder + " cannot be written (" + std::strerror(openError) +
               "): the game plays, but nothing is saved this run");
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int lockError = errno;
    ::close(fd);
    error = lockError == EWOULDBLOCK
                ? "another game is already using the data folder " + folder + "; close it first (or pass --data-dir)"
                : "cannot lock the data folder " + folder + ": " + std::strerror(lockError);
    return false;
  }
  lockFd = fd;
  lockedFolder = folder;
  if (int removed = AtomicFile::RemoveStaleTemps(folder))
    StorageLog("removed " + std::to_string(removed) + " unfinished temporary file(s) that an interrupted save left in " + folder);
  return true;
}

}  // namespace engine
