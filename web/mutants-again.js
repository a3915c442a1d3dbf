// Judges again the mutants that survived a Stryker run (stryker.config.json),
// after checks were added for them, without a whole run: each survivor of
// the run's report is put alone into a copy of web/ (its source as the
// report gives it, the mutant's text in place of the original's), the page
// is built from it, and the page's tests run on it in Chromium, then in
// Firefox, to the first that fails, as mutant-test.js does. A survivor of a
// file that has changed since the run is not tried (its place in the file
// may be another's now) and is said.
// A check's failure counts only if the check fails again when run alone.
//   node mutants-again.js [--jobs N] [--status Killed] ../build-web/mutants/mutants.json
// writes a line per mutant, and the count killed, to standard output
// (FLUID_MUTANT_LOG=FILE: and the output of each failed run to FILE).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {judgePage, run} = require('./mutant-judge.js');

const args = process.argv.slice(2);
const jobs = args[0] === '--jobs' ? Number(args.splice(0, 2)[1]) : 6;
// Which of the run's mutants: its survivors, or (to check the run's own
// verdicts) those it killed.
const status = args[0] === '--status' ? args.splice(0, 2)[1] : 'Survived';
const report = JSON.parse(fs.readFileSync(args[0], 'utf8'));
const build = path.join(__dirname, '..', 'build-web');

// The source with the mutant's text in place of its location's (lines and
// columns from 1, the end's column past the last character).
function mutated(source, {location: {start, end}, replacement}) {
  const lines = source.split('\n');
  const offset = ({line, column}) =>
    lines.slice(0, line - 1).reduce((n, l) => n + l.length + 1, 0) + column - 1;
  return source.slice(0, offset(start)) + replacement + source.slice(offset(end));
}


// Whether a check fails on the mutant: 'killed' (by which check, in which
// browser), 'survived', or why it could not be told (mutant-judge.js).
async function judge(file, mutant) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fluid-again-'));
  try {
    // The tests read ../tests/texts.json and the build's fluid.js.
    const web = path.join(dir, 'web');
    fs.mkdirSync(web);
    for (const name of fs.readdirSync(__dirname))
      if (/\.js$/.test(name))
        fs.copyFileSync(path.join(__dirname, name), path.join(web, name));
    for (const dir of ['page', 'page_tests'])
      fs.cpSync(path.join(__dirname, dir), path.join(web, dir), {recursive: true});
    fs.symlinkSync(path.join(__dirname, 'node_modules'), path.join(web, 'node_modules'));
    fs.symlinkSync(path.join(__dirname, '..', 'tests'), path.join(dir, 'tests'));
    for (const name of ['fluid.js', 'fluid.wasm'])  // the console build, beside the page
      fs.symlinkSync(path.join(build, name), path.join(dir, name));
    fs.writeFileSync(path.join(web, file), mutated(report.files[file].source, mutant));
    const page = path.join(dir, 'fluid.html');
    const made = await run('make-page.js', [path.join(dir, 'fluid.js'), page], web);
    if (made.status !== 0)
      return 'killed';  // the page cannot be built
    return await judgePage(web, page, mutant.id);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true, maxRetries: 5, retryDelay: 200});
  }
}

(async () => {
  const todo = [];
  for (const [file, {source, mutants}] of Object.entries(report.files)) {
    const survivors = mutants.filter((m) => m.status === status);
    if (fs.readFileSync(path.join(__dirname, file), 'utf8') !== source) {
      for (const m of survivors)
        console.log(`${m.id} ${file}:${m.location.start.line}: not tried: the file has changed since the run`);
      continue;
    }
    todo.push(...survivors.map((m) => [file, m]));
  }
  let killed = 0;
  let next = 0;
  const worker = async () => {
    while (next < todo.length) {
      const [file, m] = todo[next++];
      const verdict = await judge(file, m);
      if (verdict.startsWith('killed'))
        ++killed;
      console.log(`${m.id} ${file}:${m.location.start.line}:${m.location.start.column} ${m.mutatorName} ` +
                  `${JSON.stringify(m.replacement)}: ${verdict}`);
    }
  };
  await Promise.all(Array.from({length: jobs}, worker));
  console.log(`${killed} of ${todo.length} killed`);
})().catch((e) => {
  console.error(`mutants-again: ${e.message}`);
  process.exit(1);
});
