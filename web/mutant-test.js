// One mutant's test, for Stryker's command runner (stryker.config.json).
// Stryker has put every mutant of the page's scripts into web/, each behind
// a switch, and names the one to try in __STRYKER_ACTIVE_MUTANT__.
// Here the page is built from web/ as it stands, a first script turns that
// mutant's switch on, and the page's tests run on it in Chromium, then in
// Firefox, stopping at the first that fails: a failure kills the mutant.
// A run that the harness could not finish (page_test.js's status 2, a
// browser that did not start) is no verdict: it is run again, and if it
// never finishes, the mutant's id is added to ../build-web/mutants/not-run,
// to be left out of the figures, and the mutant counts as killed, which
// is all that Stryker's command runner can be told.
//   node mutant-test.js   (from web/, with the web build in ../build-web)
'use strict';
const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');

const mutant = process.env.__STRYKER_ACTIVE_MUTANT__ || '';
// Beside the build's fluid.js, which the tests run as the console build.
const build = path.join(__dirname, '..', 'build-web');
const page = path.join(build, `mutant-${mutant}-${process.pid}.html`);
const kTries = 3;

// page_test.js's status in one browser, tried again while it is 2.
function test(browser) {
  let status = 2;
  for (let i = 0; i < kTries && status === 2; ++i)
    status = spawnSync(process.execPath, ['page_test.js', '--browser', browser, '--mutant', page],
                       {cwd: __dirname, stdio: 'inherit'}).status;
  return status;
}

let status = 1;
try {
  execFileSync(process.execPath, ['make-page.js', path.join(build, 'fluid.js'), page],
               {cwd: __dirname, stdio: 'inherit'});
  // Stryker's switches read globalThis.__stryker__.activeMutant; a page has
  // no environment to read it from. It is set at the start of the page's
  // first script, which still ends where it did (a test cuts the page there).
  const html = fs.readFileSync(page, 'utf8');
  const at = html.indexOf('<script>') + '<script>'.length;
  fs.writeFileSync(page, html.slice(0, at) +
    `\nglobalThis.__stryker__ = {activeMutant: ${JSON.stringify(mutant)}};` + html.slice(at));
  status = test('chromium');
  if (status === 0)
    status = test('firefox');
  if (status === 2) {
    fs.mkdirSync(path.join(build, 'mutants'), {recursive: true});
    fs.appendFileSync(path.join(build, 'mutants', 'not-run'), mutant + '\n');
  }
} catch (e) {
  // the page could not be built: the mutant breaks it, and is killed
} finally {
  fs.rmSync(page, {force: true});
}
process.exit(status === 0 ? 0 : 1);
