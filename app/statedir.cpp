#include "app/statedir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string Privatedir(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return "cannot look at " + path + ": " + std::strerror(errno);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) return "cannot make " + parent.string() + ": " + ec.message();
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return "cannot make " + path + ": " + std::strerror(errno);
    if (stat(path.c_str(), &st) != 0) return "cannot look at " + path + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return path + " is not a directory";
  if (st.st_uid != geteuid()) return path + " belongs to another user";
  if (st.st_mode & S_IWOTH) return "anyone may write in " + path;
  return "";
}
