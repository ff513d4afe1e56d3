#pragma once
// A fresh directory under /tmp, removed with everything in it at the end of the test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class Tempdir {
 public:
  Tempdir() {
    char name[] = "/tmp/glyphprint-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Tempdir() { std::filesystem::remove_all(path_); }
  Tempdir(const Tempdir&) = delete;
  Tempdir& operator=(const Tempdir&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
