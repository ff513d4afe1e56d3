// An allocator that fails one chosen allocation, for a program run with LD_PRELOAD naming it.
//
// GP_FAILALLOC=N makes the Nth call of malloc, calloc or realloc (counting from 1, from the
// program's start) return null with errno ENOMEM, and passes every other call to the C
// library; 0 or unset fails none. When GP_ALLOCCOUNT names a file, the number of calls made is
// written to it as the program ends, so that a first run can tell a sweep how far to go.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace {

std::atomic<unsigned long> calls{0};

// Read on every call: the environment is there before the first allocation, and getenv does
// not allocate.
bool Failnow() {
  const unsigned long n = ++calls;
  static const unsigned long fail = [] {
    const char* v = getenv("GP_FAILALLOC");
    return v ? strtoul(v, nullptr, 10) : 0ul;
  }();
  if (n != fail) return false;
  errno = ENOMEM;
  return true;
}

struct Count {
  ~Count() {
    const char* name = getenv("GP_ALLOCCOUNT");
    if (!name) return;
    char text[32];
    const int len = snprintf(text, sizeof text, "%lu\n", calls.load());
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, text, len) != len) _exit(99);
    close(fd);
  }
} count;

}  // namespace

extern "C" {
void* malloc(size_t size) { return Failnow() ? nullptr : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return Failnow() ? nullptr : __libc_calloc(count, size); }
void* realloc(void* block, size_t size) {
  return Failnow() ? nullptr : __libc_realloc(block, size);
}
}
