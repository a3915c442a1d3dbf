// The console of a web page (or of node), for the WebAssembly build: the
// host that starts the program passes three functions in its Module object,
//   fluidRead(n)          a Promise of up to n bytes (a Uint8Array), of null
//                         at the end of the input, or of a number, one of
//                         the failures below
//   fluidWrite(fd, bytes) writes bytes to standard output (1) or error (2);
//                         returns 0, or one of the failures below
//   fluidKey()            a Promise that settles when a key is pressed
// and the program waits on their promises through Asyncify. The failures,
// numbered here so that the host needs no table of this C library's errno
// values: 1 no space left, 2 the reader has gone (a broken pipe), 3 a
// directory, 4 a closed stream, 5 any other.
#include <emscripten.h>

#include <cerrno>

#include "console.h"

namespace {

// clang-format off
EM_ASYNC_JS(int, host_read, (char* buf, int n), {
  const bytes = await Module.fluidRead(n);
  if (typeof bytes === 'number')
    return -bytes;
  if (!bytes)
    return 0;
  HEAPU8.set(bytes.subarray(0, n), buf);
  return Math.min(bytes.length, n);
});

EM_JS(int, host_write, (int fd, const char* buf, int n), {
  return Module.fluidWrite(fd, HEAPU8.slice(buf, buf + n)) || 0;
});

EM_ASYNC_JS(void, host_key, (), {
  await Module.fluidKey();
});
// clang-format on

// The errno of a failure the host reported.
int error_of(int failure) {
  switch (failure) {
    case 1:
      return ENOSPC;
    case 2:
      return EPIPE;
    case 3:
      return EISDIR;
    case 4:
      return EBADF;
  }
  return EIO;
}

class HostSource : public Source {
 public:
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    int got = host_read(buf, static_cast<int>(n > 1 << 30 ? 1 << 30 : n));
    if (got < 0) {
      errno = error_of(-got);
      return -1;
    }
    return got;
  }
};

class HostSink : public Sink {
 public:
  constexpr explicit HostSink(int fd) : fd_(fd) {}
  bool write(const char* buf, std::size_t n) override {
    int failure = host_write(fd_, buf, static_cast<int>(n));
    if (failure != 0) {
      errno = error_of(failure);
      return false;
    }
    return true;
  }

 private:
  int fd_;
};

// Constant-initialised: no guard, nothing to run at start-up.
constinit HostSource standard_input;
constinit HostSink standard_output(1);
constinit HostSink standard_error(2);

}  // namespace

namespace console {

Source& input() {
  return standard_input;
}

Sink& output() {
  return standard_output;
}

Sink& errors() {
  return standard_error;
}

void wait_for_key() {
  host_key();
}

}  // namespace console
