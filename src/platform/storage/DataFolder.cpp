// The data folder: --data-dir when given, otherwise the XDG data home.
#include "platform/storage/DataFolder.h"

#include <cstdlib>
#include <filesystem>

#include "platform/storage/StorageLog.h"

namespace engine {

std::string DataFolder::root_;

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
    StorageLog("cannot create the folder " + path + ": " + (ec ? ec.message() : "a file is in the way"));
    return false;
  }
  return true;
}

}  // namespace engine
