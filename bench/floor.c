/* The floor of fluid's batch figure: fluid's own input and output moved as
 * fluid moves them, and nothing worked out.
 *
 *   floor OUTPUT < INPUT
 *
 * reads standard input to its end in reads of 64 KiB, as fluid's Reader
 * does, and writes the file OUTPUT (fluid's output for that input) to
 * standard output in writes of 1 MiB, as fluid's Writer does, after
 * widening a pipe there to 1 MiB, as fluid does (Linux). The reads and
 * writes alternate in proportion, as fluid's do. Each block of OUTPUT is
 * read into the buffer that it is written from, where fluid works out its
 * own: a copy from the page cache, the least that putting the bytes there
 * can cost (mapping OUTPUT costs more: bench/README.md). Linux only, as
 * bench/run is. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kIn = 64 * 1024, kOut = 1024 * 1024 };

static void fail(const char *what) {
  perror(what);
  exit(1);
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fputs("usage: floor OUTPUT < INPUT\n", stderr);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  struct stat in_st, out_st;
  if (fd < 0 || fstat(fd, &out_st) != 0)
    fail(argv[1]);
  if (fstat(0, &in_st) != 0)
    fail("standard input");
  size_t out_size = (size_t)out_st.st_size, in_size = (size_t)in_st.st_size;
  static char in[kIn], out[kOut];
  int room = fcntl(1, F_GETPIPE_SZ);
  if (room > 0 && room < kOut)
    fcntl(1, F_SETPIPE_SZ, kOut);
  size_t in_done = 0, out_done = 0;
  for (;;) {
    /* Input read so far, in proportion to the output written. */
    while (in_done < in_size && (double)in_done * out_size <= (double)out_done * in_size) {
      ssize_t got = read(0, in, kIn);
      if (got < 0)
        fail("standard input");
      if (got == 0)
        break;
      in_done += (size_t)got;
    }
    if (out_done == out_size)
      break;
    size_t n = out_size - out_done < kOut ? out_size - out_done : kOut;
    for (size_t got = 0; got < n;) {
      ssize_t r = read(fd, out + got, n - got);
      if (r <= 0)
        fail(argv[1]);
      got += (size_t)r;
    }
    for (size_t put = 0; put < n;) {
      ssize_t done = write(1, out + put, n - put);
      if (done < 0)
        fail("standard output");
      put += (size_t)done;
    }
    out_done += n;
  }
  while (read(0, in, kIn) > 0)
    continue;
  return 0;
}
