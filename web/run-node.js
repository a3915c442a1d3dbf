// Runs the WebAssembly build of fluid under node, on this process's standard
// input and output, as the console builds run: for comparing their bytes.
// A failed read or write reaches the program as the console's would, and it
// reports it as they do.
//   node run-node.js path/to/fluid.js < input > output
'use strict';
const fs = require('fs');
const path = require('path');
const createFluid = require(path.resolve(process.argv[2]));

// A failure, by the name that the program's console knows it by
// (src/console-web.cc).
const failure = (e) => String(e.code || 'EIO');

function readSome(n) {
  const buf = Buffer.alloc(Math.min(n, 1 << 16));
  for (;;) {
    try {
      const got = fs.readSync(0, buf, 0, buf.length, null);
      return got > 0 ? buf.subarray(0, got) : null;
    } catch (e) {
      // Node opens a closed standard input on /dev/null before it starts a
      // script, so EBADF is one open for writing only (`0>file`): a failed
      // read, as the console builds have it.
      if (e.code === 'EOF')
        return null;
      if (e.code !== 'EAGAIN')
        return failure(e);
    }
  }
}

function writeAll(fd, bytes) {
  try {
    for (let done = 0; done < bytes.length;)
      done += fs.writeSync(fd, bytes, done, bytes.length - done);
    return 0;
  } catch (e) {
    if (e.code === 'EAGAIN')  // a full pipe in non-blocking mode: try again
      return writeAll(fd, bytes);
    return failure(e);
  }
}

createFluid({
  fluidRead: async (n) => readSome(n),
  fluidWrite: writeAll,
  fluidKey: async () => {},  // no one at a terminal here
}).then(async (program) => {
  process.exitCode = await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
}).catch((e) => {
  process.stderr.write(`fluid: ${e.message || e}\n`);
  process.exitCode = 1;
});
