// The WebAssembly build under node, as a script meets it: the worked
// example; files as Windows writes them; failed reads and writes reported as
// the console builds report them (one line on standard error, status 1,
// nothing else); streams left non-blocking, waited on without a byte lost
// and without keeping the processor busy; and each prompt shown before the
// program waits, whatever ends the lines.
//   node run_node_test.js path/to/fluid.js...
'use strict';
const {spawn, spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');

const runner = path.join(__dirname, 'run-node.js');
// The dialogue's texts (tests/texts.json); the worked example, answered 10,
// 4 and y through a pipe, writes example.
const texts = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'tests', 'texts.json'), 'utf8'));
const {banner, promptF, promptA} = texts;
const pass250 = promptF + promptA + texts.output + '2.50' + texts.exitQuestion;
const example = banner + pass250;
const utf16le = (text) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
// UTF-16 code units that hold the byte 0x1a (К, ：), and two that hold the
// bytes of CR LF in UTF-16LE (കഊ: 15 0D 0A 0D), first and past 256 KiB.
const blankLines = '\r\n'.repeat(70000);
// Many passes: more output than a pipe holds while its reader sleeps.
const manyPasses = 40000;
const pass033 = promptF + promptA + texts.output + '0.33' + texts.exitQuestion;
// Runs a command with the descriptor given set O_NONBLOCK, as another
// program may leave a stream, and writes the processor time that it took,
// in seconds, to the file $CPU_FILE.
//   python3 -c "$NONBLOCKING" FD command...
const nonblocking = `
import fcntl, os, resource, subprocess, sys
fd = int(sys.argv[1])
fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)
status = subprocess.call(sys.argv[2:])
used = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(os.environ['CPU_FILE'], 'w') as f:
    f.write(str(used.ru_utime + used.ru_stime))
sys.exit(status if status >= 0 else 128 - status)
`;
const cases = [
  {name: 'the worked example', shell: 'printf "10\\n4\\ny\\n" | node "$0" "$1"', out: example, err: '', status: 0},
  {name: 'UTF-16LE, a Ctrl-Z byte and the bytes of CR LF inside code units',
   shell: 'node "$0" "$1"', input: utf16le('Конец\r\nകഊ\r\n10\r\n4\r\ny\r\n'),
   out: banner + promptF + promptF + pass250,
   err: 'fluid: not a number: ??????????\nfluid: not a number: ??????\n', status: 0},
  {name: 'UTF-16LE, the same past 256 KiB', shell: 'node "$0" "$1"',
   input: utf16le(blankLines + '：\r\nകഊ\r\n10 4 y\r\n'), out: banner + promptF + promptF + pass250,
   err: 'fluid: not a number: ???\nfluid: not a number: ??????\n', status: 0},
  {name: 'a full disk', shell: 'printf "10 4 y\\n" | node "$0" "$1" > /dev/full', out: '',
   err: 'fluid: write error: No space left on device\n', status: 1},
  {name: 'standard error to a full device', shell: 'printf "x\\n10 4 y\\n" | node "$0" "$1" 2> /dev/full',
   out: banner + promptF + pass250, err: '', status: 1},
  {name: 'a directory as input', shell: 'node "$0" "$1" < /',
   out: banner + promptF + '\n', err: 'fluid: read error: Is a directory\n', status: 1},
  {name: 'input open for writing only', shell: 'node "$0" "$1" 0> /dev/null',
   out: banner + promptF + '\n', err: 'fluid: read error: Bad file descriptor\n', status: 1},
  {name: 'input closed', shell: 'node "$0" "$1" <&-', out: banner + promptF + '\n', err: '', status: 0},
  {name: 'standard output a non-blocking pipe, its reader asleep while it fills',
   shell: 'python3 -c "$NONBLOCKING" 1 node "$0" "$1" | (sleep 1; cat)',
   input: '1 3 n\n'.repeat(manyPasses) + '2 3 y\n',
   out: banner + pass033.repeat(manyPasses) + pass250.replace('2.50', '0.67'), err: '', status: 0},
  {name: 'standard input a non-blocking pipe, its writer asleep for two seconds',
   shell: '(sleep 2; printf "10 4 y\\n") | python3 -c "$NONBLOCKING" 0 node "$0" "$1"',
   out: example, err: '', status: 0,
   // A wait that spins takes most of the two seconds of the processor, over
   // what the same run takes with no wait (node's start alone may take half
   // a second here).
   cpuOver: {shell: 'printf "10 4 y\\n" | python3 -c "$NONBLOCKING" 0 node "$0" "$1"', most: 0.5}},
];

// Answers each prompt once it has arrived, lines ended by lineEnd; fails if
// a prompt does not come within the time limit.
function promptByPrompt(fluid, lineEnd) {
  const steps = [[promptF, '10'], [promptA, '4'], [texts.exitQuestion, 'n'], [promptF, '1'],
                 [promptA, '3'], [texts.output + '0.33' + texts.exitQuestion, 'y']];
  return new Promise((resolve) => {
    const child = spawn('node', [runner, path.resolve(fluid)]);
    let seen = '';
    let step = 0;
    const timer = setTimeout(() => {
      child.kill();
      resolve(`no prompt after ${JSON.stringify(seen.slice(-60))}`);
    }, 10000);
    child.stdout.on('data', (data) => {
      seen += data;
      if (step < steps.length && seen.endsWith(steps[step][0]))
        child.stdin.write(steps[step++][1] + lineEnd);
    });
    child.on('exit', (status) => {
      clearTimeout(timer);
      resolve(step === steps.length && status === 0 ? null : `ended with ${status} at step ${step}`);
    });
  });
}

async function main() {
  const work = fs.mkdtempSync(path.join(require('os').tmpdir(), 'run-node-test-'));
  let failed = 0;
  const report = (fluid, name, problems) => {
    if (problems.length > 0) {
      failed += 1;
      console.error(`node: ${fluid}: ${name}: FAILED\n  ${problems.join('\n  ')}`);
    } else {
      console.log(`node: ${fluid}: ${name}: ok`);
    }
  };
  for (const fluid of process.argv.slice(2)) {
    // Runs a case's shell command; with the processor time that the command
    // under $NONBLOCKING took, if it ran.
    const cpuFile = path.join(work, 'cpu');
    const runShell = (shell, input) => {
      fs.rmSync(cpuFile, {force: true});
      const r = spawnSync('bash', ['-c', 'set -o pipefail; ' + shell, runner, path.resolve(fluid)],
                          {encoding: 'utf8', input, maxBuffer: 1 << 24,
                           env: {...process.env, NONBLOCKING: nonblocking, CPU_FILE: cpuFile}});
      r.cpu = fs.existsSync(cpuFile) ? Number(fs.readFileSync(cpuFile, 'utf8')) : NaN;
      return r;
    };
    for (const c of cases) {
      const before = c.cpuOver ? runShell(c.cpuOver.shell, '') : null;
      const r = runShell(c.shell, c.input || '');
      const problems = [];
      if (c.cpuOver && !(r.cpu - before.cpu < c.cpuOver.most))
        problems.push(`took ${r.cpu} s of the processor, ${before.cpu} s without the wait`);
      if (r.stdout !== c.out) {
        let at = 0;
        while (at < c.out.length && r.stdout[at] === c.out[at])
          ++at;
        problems.push(`wrote ${r.stdout.length} of ${c.out.length} bytes, the first wrong at ${at}: ` +
                      JSON.stringify(r.stdout.slice(at, at + 100)));
      }
      if (r.stderr !== c.err)
        problems.push(`said ${JSON.stringify(r.stderr.slice(0, 300))}`);
      if (r.status !== c.status)
        problems.push(`ended with ${r.status}`);
      report(fluid, c.name, problems);
    }
    for (const [lineEnd, name] of [['\n', 'LF'], ['\r\n', 'CR LF'], ['\r', 'CR']]) {
      const problem = await promptByPrompt(fluid, lineEnd);
      report(fluid, `each prompt before the wait, lines ended by ${name}`, problem ? [problem] : []);
    }
  }
  fs.rmSync(work, {recursive: true, force: true});
  process.exitCode = failed ? 1 : 0;
}
main();
