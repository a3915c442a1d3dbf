// The console of a web page (or of node), for the WebAssembly build: the
// host that starts the program passes three functions in its Module object,
//   fluidRead(n)          a Promise of up to n bytes (a Uint8Array), or of
//                         null at the end of the input
//   fluidWrite(fd, bytes) writes bytes to standard output (1) or error (2)
//   fluidKey()            a Promise that settles when a key is pressed
// and the program waits on their promises through Asyncify.
#include <emscripten.h>

#include "console.h"

namespace {

// clang-format off
EM_ASYNC_JS(int, host_read, (char* buf, int n), {
  const bytes = await Module.fluidRead(n);
  if (!bytes)
    return 0;
  HEAPU8.set(bytes.subarray(0, n), buf);
  return Math.min(bytes.length, n);
});

EM_JS(void, host_write, (int fd, const char* buf, int n), {
  Module.fluidWrite(fd, HEAPU8.slice(buf, buf + n));
});

EM_ASYNC_JS(void, host_key, (), {
  await Module.fluidKey();
});
// clang-format on

class HostSource : public Source {
 public:
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    return host_read(buf, static_cast<int>(n > 1 << 30 ? 1 << 30 : n));
  }
};

class HostSink : public Sink {
 public:
  constexpr explicit HostSink(int fd) : fd_(fd) {}
  bool write(const char* buf, std::size_t n) override {
    host_write(fd_, buf, static_cast<int>(n));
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
