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
// library's errno values.
#include "console.h"

#include <emscripten.h>

#include <cerrno>

namespace {

// The failures the host tells apart, in the order of failure_number's names.
constexpr int kFailures[] = {ENOSPC, EPIPE, EISDIR, EBADF};

// clang-format off
// The failure named, as 1 + its place in kFailures, or 0 for any other.
// (Called only from the host functions' JavaScript, with a string.)
EM_JS(int, failure_number, (const char* name), {
  return ['ENOSPC', 'EPIPE', 'EISDIR', 'EBADF'].indexOf(name) + 1;
});

// Bytes read, 0 at the end of the input, or minus (1 + failure_number).
EM_ASYNC_JS(int, host_read, (char* buf, int n), {
  const bytes = await Module.fluidRead(n);
  if (typeof bytes === 'string')
    return -1 - failure_number(bytes);
  if (!bytes)
    return 0;
  HEAPU8.set(bytes.subarray(0, n), buf);
  return Math.min(bytes.length, n);
});

// 0, or 1 + failure_number.
EM_JS(int, host_write, (int fd, const char* buf, int n), {
  const failure = Module.fluidWrite(fd, HEAPU8.slice(buf, buf + n));
  return typeof failure === 'string' ? 1 + failure_number(failure) : 0;
});

EM_ASYNC_JS(void, host_key, (), {
  await Module.fluidKey();
});
// clang-format on

// The errno of a failure the host reported, as 1 + failure_number.
int error_of(int failure) {
  return failure >= 2 ? kFailures[failure - 2] : EIO;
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
