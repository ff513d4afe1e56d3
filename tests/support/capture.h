#pragma once
// A printer stream for tests that keeps what it receives: unbuffered, so that every short
// write is real, it takes only the first so many bytes and refuses the rest (errno ENOSPC).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

class Capture {
 public:
  // buffered: fully buffered like the real printer stream, so that received() shows only
  // what was flushed.
  // taken, if given, is told the count received after every write.
  explicit Capture(size_t limit = SIZE_MAX, bool buffered = false,
                   std::function<void(size_t)> taken = {})
      : limit_(limit), taken_(std::move(taken)) {
    cookie_io_functions_t io{};
    io.write = [](void* c, const char* buf, size_t size) -> ssize_t {
      auto* self = static_cast<Capture*>(c);
      const size_t room = self->limit_ - self->bytes_.size();
      const size_t n = size < room ? size : room;
      self->bytes_.insert(self->bytes_.end(), buf, buf + n);
      if (self->taken_) self->taken_(self->bytes_.size());
      if (n < size) errno = ENOSPC;
      return static_cast<ssize_t>(n);
    };
    file_ = fopencookie(this, "wb", io);
    if (!buffered) std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  ~Capture() { std::fclose(file_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  FILE* file() const { return file_; }
  const Bytes& bytes() {
    std::fflush(file_);
    return bytes_;
  }
  const Bytes& received() const { return bytes_; }

 private:
  size_t limit_;
  std::function<void(size_t)> taken_;
  Bytes bytes_;
  FILE* file_;
};

inline void Append(Bytes& b, std::initializer_list<int> v) {
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
}
inline void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// The system error report of text after a refused write.
inline std::string Refused(const std::string& text) {
  return text + ": " + std::strerror(ENOSPC) + "\n";
}
