// Runs the WebAssembly build of fluid under node, on this process's standard
// input and output, as the console builds run: for comparing their bytes.
//   node run-node.js path/to/fluid.js < input > output
'use strict';
const fs = require('fs');
const path = require('path');
const createFluid = require(path.resolve(process.argv[2]));

function readSome(n) {
  const buf = Buffer.alloc(Math.min(n, 1 << 16));
  for (;;) {
    try {
      const got = fs.readSync(0, buf, 0, buf.length, null);
      return got > 0 ? buf.subarray(0, got) : null;
    } catch (e) {
      if (e.code === 'EOF')
        return null;
      if (e.code !== 'EAGAIN')
        throw e;
    }
  }
}

createFluid({
  fluidRead: async (n) => readSome(n),
  fluidWrite: (fd, bytes) => {
    for (let done = 0; done < bytes.length;)
      done += fs.writeSync(fd, bytes, done, bytes.length - done);
  },
  fluidKey: async () => {},  // no one at a terminal here
}).then(async (program) => {
  process.exitCode = await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
});
