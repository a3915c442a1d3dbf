// One mutant's test, for Stryker's command runner (stryker.config.json).
// Stryker has put every mutant of the page's scripts into web/, each behind
// a switch, and names the one to try in __STRYKER_ACTIVE_MUTANT__.
// Here the page is built from web/ as it stands, a first script turns that
// mutant's switch on, and the page's tests run on it in Chromium, then in
// Firefox, stopping at the first that fails: a failure kills the mutant.
//   node mutant-test.js   (from web/, with the web build in ../build-web)
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');

const mutant = process.env.__STRYKER_ACTIVE_MUTANT__ || '';
// Beside the build's fluid.js, which the tests run as the console build.
const build = path.join(__dirname, '..', 'build-web');
const page = path.join(build, `mutant-${mutant}-${process.pid}.html`);
const run = (...args) => execFileSync(process.execPath, args, {cwd: __dirname, stdio: 'inherit'});
let status = 1;
try {
  run('make-page.js', path.join(build, 'fluid.js'), page);
  // Stryker's switches read globalThis.__stryker__.activeMutant; a page has
  // no environment to read it from. It is set at the start of the page's
  // first script, which still ends where it did (a test cuts the page there).
  const html = fs.readFileSync(page, 'utf8');
  const at = html.indexOf('<script>') + '<script>'.length;
  fs.writeFileSync(page, html.slice(0, at) +
    `\nglobalThis.__stryker__ = {activeMutant: ${JSON.stringify(mutant)}};` + html.slice(at));
  run('page_test.js', '--mutant', page);
  run('page_test.js', '--browser', 'firefox', '--mutant', page);
  status = 0;
} catch (e) {
  // a check failed: the mutant is killed
} finally {
  fs.rmSync(page, {force: true});
}
process.exit(status);
