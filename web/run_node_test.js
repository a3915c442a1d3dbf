// The WebAssembly build under node, as a script meets it: the worked
// example; files as Windows writes them; failed reads and writes reported as
// the console builds report them (one line on standard error, status 1,
// nothing else); and each prompt shown before the program waits, whatever
// ends the lines.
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
    for (const c of cases) {
      const r = spawnSync('sh', ['-c', c.shell, runner, path.resolve(fluid)],
                          {encoding: 'utf8', input: c.input || '', maxBuffer: 1 << 24});
      const problems = [];
      if (r.stdout !== c.out)
        problems.push(`wrote ${JSON.stringify(r.stdout.slice(-200))}`);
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
  process.exitCode = failed ? 1 : 0;
}
main();
