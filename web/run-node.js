// Runs the WebAssembly build of fluid under node, on this process's standard
// input and output, as the console builds run: for comparing their bytes.
// A failed read or write reaches the program as the console's would, and it
// reports it as they do. Streams that another program left non-blocking are
// waited on, as the console builds wait on them.
//   node run-node.js path/to/fluid.js < input > output
'use strict';
const fs = require('fs');
const path = require('path');
const createFluid = require(path.resolve(process.argv[2]));

// A failure, by the name that the program's console knows it by
// (src/console-web.cc).
const failure = (e) => String(e.code || 'EIO');

// Node has no wait for a descriptor to be ready (poll) on its synchronous
// calls, so a stream that is not ready (EAGAIN) is tried again after a pause
// that grows from 1 ms to kLongestPauseMs: an idle wait, which leaves the
// processor to the program at the stream's other end.
const kLongestPauseMs = 50;
const nextPause = (ms) => Math.min(2 * ms, kLongestPauseMs);

// The program's writes are synchronous, so their pause is too: Atomics.wait
// sleeps this thread.
const sleeper = new Int32Array(new SharedArrayBuffer(4));
const sleep = (ms) => Atomics.wait(sleeper, 0, 0, ms);

// Its reads return promises, so theirs lets node's event loop run.
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function readSome(n) {
  const buf = Buffer.alloc(Math.min(n, 1 << 16));
  for (let ms = 1; ; ms = nextPause(ms)) {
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
    await pause(ms);
  }
}

// Writes all of bytes: a write may take only a part of them, or none while
// a non-blocking pipe is full; each goes on from where the last stopped.
function writeAll(fd, bytes) {
  let done = 0;
  for (let ms = 1; done < bytes.length;) {
    try {
      done += fs.writeSync(fd, bytes, done, bytes.length - done);
      ms = 1;
    } catch (e) {
      if (e.code !== 'EAGAIN')
        return failure(e);
      sleep(ms);
      ms = nextPause(ms);
    }
  }
  return undefined;
}

// The program's bytes, beside its loader (which, in a node with fetch,
// would fetch them as a web page does).
const wasmBinary = fs.readFileSync(path.resolve(process.argv[2]).replace(/\.js$/, '.wasm'));

createFluid({
  wasmBinary,
  fluidRead: readSome,
  fluidWrite: writeAll,
  fluidKey: async () => {},  // no one at a terminal here
}).then(async (program) => {
  process.exitCode = await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
}).catch((e) => {
  process.stderr.write(`fluid: ${e.message || e}\n`);
  process.exitCode = 1;
});
