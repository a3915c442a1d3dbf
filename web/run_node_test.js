// The WebAssembly build under node, as a script meets it: the worked
// example, and failed reads and writes reported as the console builds
// report them (one line on standard error, status 1, nothing else).
//   node run_node_test.js path/to/fluid.js...
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');

const runner = path.join(__dirname, 'run-node.js');
// What the worked example writes, answered 10, 4 and y through a pipe.
const example = fs.readFileSync(path.join(__dirname, '..', 'tests', 'worked-example.txt'), 'utf8');
const cases = [
  {name: 'the worked example', shell: 'printf "10\\n4\\ny\\n" | node "$0" "$1"', out: example, err: '', status: 0},
  {name: 'a full disk', shell: 'printf "10 4 y\\n" | node "$0" "$1" > /dev/full', out: '',
   err: 'fluid: write error: No space left on device\n', status: 1},
  {name: 'a directory as input', shell: 'node "$0" "$1" < /',
   out: example.slice(0, example.indexOf('input a')) + '\n', err: 'fluid: read error: Is a directory\n',
   status: 1},
];

let failed = 0;
for (const fluid of process.argv.slice(2)) {
  for (const c of cases) {
    const r = spawnSync('sh', ['-c', c.shell, runner, path.resolve(fluid)], {encoding: 'utf8'});
    const status = r.status;
    const problems = [];
    if (r.stdout !== c.out)
      problems.push(`wrote ${JSON.stringify(r.stdout.slice(-200))}`);
    if (r.stderr !== c.err)
      problems.push(`said ${JSON.stringify(r.stderr.slice(0, 300))}`);
    if (status !== c.status)
      problems.push(`ended with ${status}`);
    if (problems.length > 0) {
      failed += 1;
      console.error(`node: ${fluid}: ${c.name}: FAILED\n  ${problems.join('\n  ')}`);
    } else {
      console.log(`node: ${fluid}: ${c.name}: ok`);
    }
  }
}
process.exitCode = failed ? 1 : 0;
