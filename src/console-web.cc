// The console of a web page (or of node), for the WebAssembly build: the
// host that starts the program passes three functions in its Module object,
//   fluidRead(n)          a Promise of up to n bytes (a Uint8Array), of null
//                         at the end of the input, or of a failure's name
//   fluidWrite(fd, bytes) writes bytes to standard output (1) or error (2);
//                         returns nothing, or a failure's name
//   fluidKey()            a Promise that settles when a key is pressed
// and the program waits on their promises through Asyncify. A failure is
// named as node names it (an Error's code): ENOSPC, EPIPE, EISDIR and EBADF
// are told apart, any other is EIO; so the host needs no table of this C
// library's errno values. The failure crosses back as its place in one
// table, kFailures, which maps it to its errno.
#include "console.h"

#include <emscripten.h>

#include <cerrno>

namespace {

// The failures the host tells apart, by errno, in the order of the names
// that failure_index knows them by; the first, EIO, stands for any other.
constexpr int kFailures[] = {EIO, ENOSPC, EPIPE, EISDIR, EBADF};

// clang-format off
// The place in kFailures of the failure named. (Called only from the host
// functions' JavaScript, with a string.)
EM_JS(int, failure_index, (const char* name), {
  return Math.max(0, ['EIO', 'ENOSPC', 'EPIPE', 'EISDIR', 'EBADF'].indexOf(name));
});

// Bytes read, 0 at the end of the input; or -1, with the failure's place in
// kFailures at *failure.
EM_ASYNC_JS(int, host_read, (char* buf, int n, int* failure), {
  const bytes = await Module.fluidRead(n);
  if (typeof bytes === 'string') {
    HEAP32[failure >> 2] = failure_index(bytes);
    return -1;
  }
  if (!bytes)
    return 0;
  HEAPU8.set(bytes.subarray(0, n), buf);
  return Math.min(bytes.length, n);
});

// 0 once written; or -1, with the failure's place in kFailures at *failure.
EM_JS(int, host_write, (int fd, const char* buf, int n, int* failure), {
  const name = Module.fluidWrite(fd, HEAPU8.slice(buf, buf + n));
  if (typeof name !== 'string')
    return 0;
  HEAP32[failure >> 2] = failure_index(name);
  return -1;
});

EM_ASYNC_JS(void, host_key, (), {
  await Module.fluidKey();
});
// clang-format on

class HostSource : public Source {
 public:
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    int failure = 0;
    int got = host_read(buf, static_cast<int>(n > 1 << 30 ? 1 << 30 : n), &failure);
    if (got < 0)
      errno = kFailures[failure];
    return got;
  }
};

class HostSink : public Sink {
 public:
  constexpr explicit HostSink(int fd) : fd_(fd) {}
  bool write(const char* buf, std::size_t n) override {
    int failure = 0;
    if (host_write(fd_, buf, static_cast<int>(n), &failure) == 0)
      return true;
    errno = kFailures[failure];
    return false;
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

void set_up() {}  // the streams are used as they are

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
