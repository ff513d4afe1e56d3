#include "app/statedir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Why a directory above path is no safe place for it: one anyone may write in without the
// sticky bit lets anyone rename what is in it (path or a directory on the way to it) and put
// a directory of their own in its place. Empty when none is; those not there yet are skipped.
std::string Openabove(const std::filesystem::path& path) {
  std::error_code ec;
  for (const std::filesystem::path& way : {std::filesystem::absolute(path, ec).lexically_normal(),
                                           std::filesystem::weakly_canonical(path, ec)}) {
    for (std::filesystem::path dir = way.parent_path();; dir = dir.parent_path()) {
      struct stat st {};
      if (stat(dir.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
        return "anyone may move " + path.string() + " away: " + dir.string() +
               " is writable by all and not sticky";
      if (dir == dir.parent_path()) break;
    }
  }
  return "";
}

}  // namespace

std::string Privatedir(const std::string& path) {
  // Before anything is made, and again after, for the directories made on the way.
  if (std::string why = Openabove(path); !why.empty()) return why;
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
    if (std::string why = Openabove(path); !why.empty()) return why;
  }
  if (!S_ISDIR(st.st_mode)) return path + " is not a directory";
  if (st.st_uid != geteuid()) return path + " belongs to another user";
  if (st.st_mode & S_IWOTH) return "anyone may write in " + path;
  return "";
}
