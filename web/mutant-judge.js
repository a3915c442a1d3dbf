// The verdict of the page's tests on a page that holds a mutant, for
// mutant-test.js (Stryker's runner) and mutants-again.js: page_test.js in
// Chromium, then in Firefox, to the first check that fails. A failure
// kills the mutant only if that check, run again alone, fails again: on a
// loaded machine (ten browsers at once) a check may fail once by its
// timing, and a kill that the code did not cause measures nothing.
//   judgePage(web, page, id)  'survived', 'killed by "BROWSER: CHECK"',
//                             'killed' (the tests broke before any check
//                             ended), 'flaky: ...' or 'not run: ...'
//   run(file, argv, cwd)      node file argv in cwd: {status, output}
'use strict';
const {execFile} = require('child_process');
const fs = require('fs');

const run = (file, argv, cwd) => new Promise((resolve) => {
  execFile(process.execPath, [file, ...argv], {cwd, maxBuffer: 64 << 20}, (error, stdout, stderr) =>
    resolve({status: error ? (typeof error.code === 'number' ? error.code : 1) : 0, output: stdout + stderr}));
});

// page_test.js on the page in one browser, run again while the harness
// could not finish it (status 2).
async function pageTest(web, argv) {
  let tried = await run('page_test.js', argv, web);
  for (let again = 0; again < 2 && tried.status === 2; ++again)
    tried = await run('page_test.js', argv, web);
  return tried;
}

// A check's failure kills the mutant only if the check, run again alone,
// fails again: on a loaded machine a check may fail once by its timing
// (the whole run is then tried once more). Null if every check passes;
// else the verdict.
async function inBrowser(web, page, browser, id) {
  for (let attempt = 0; attempt < 2; ++attempt) {
    const tried = await pageTest(web, ['--browser', browser, '--mutant', page]);
    if (tried.status === 0)
      return null;
    if (tried.status === 2)
      return 'not run: ' + tried.output.split('\n').find((l) => /NOT RUN|did not start/.test(l));
    const failed = tried.output.split('\n').find((l) => / FAILED$/.test(l));
    if (!failed)
      return 'killed';  // the page, or the tests, broke before any check ended
    const name = failed.replace(/^page, [a-z]+: |: FAILED$/g, '');
    if (process.env.FLUID_MUTANT_LOG)
      fs.appendFileSync(process.env.FLUID_MUTANT_LOG, `== ${id} ${browser}\n${tried.output}`);
    const confirmed = await pageTest(web, ['--browser', browser, '--only', name, '--mutant', page]);
    if (confirmed.status === 1)
      return `killed by "${browser}: ${name}"`;
    if (process.env.FLUID_MUTANT_LOG)
      fs.appendFileSync(process.env.FLUID_MUTANT_LOG, `== ${id} ${browser}: passed alone: ${name}\n`);
  }
  return 'flaky: a check failed and then passed alone, twice';
}

async function judgePage(web, page, id) {
  for (const browser of ['chromium', 'firefox']) {
    const verdict = await inBrowser(web, page, browser, id);
    if (verdict !== null)
      return verdict;
  }
  return 'survived';
}

module.exports = {judgePage, run};
