// One mutant's test, for Stryker's command runner (stryker.config.json).
// Stryker has put every mutant of the page's scripts into web/, each behind
// a switch, and names the one to try in __STRYKER_ACTIVE_MUTANT__.
// Here the page is built from web/ as it stands, a first script turns that
// mutant's switch on, and the page's tests judge it (mutant-judge.js: in
// Chromium, then in Firefox; a check that fails kills it if it fails again
// alone). A mutant that could not be judged (a check that failed only once,
// or a browser that did not start) is added to ../build-web/mutants/not-run,
// to be left out of the figures, and counts as killed, which is all that
// Stryker's command runner can be told besides "survived".
//   node mutant-test.js   (from web/, with the web build in ../build-web)
'use strict';
const fs = require('fs');
const path = require('path');
const {judgePage, run} = require('./mutant-judge.js');

const mutant = process.env.__STRYKER_ACTIVE_MUTANT__ || '';
// Beside the build's fluid.js, which the tests run as the console build.
const build = path.join(__dirname, '..', 'build-web');
const page = path.join(build, `mutant-${mutant}-${process.pid}.html`);

(async () => {
  let verdict = 'killed';
  try {
    const made = await run('make-page.js', [path.join(build, 'fluid.js'), page], __dirname);
    if (made.status !== 0)
      return;  // the mutant breaks the page's making: killed
    // Stryker's switches read globalThis.__stryker__.activeMutant; a page has
    // no environment to read it from. It is set at the start of the page's
    // first script, after its 'use strict', and that script still ends where
    // it did (a test cuts the page there).
    const html = fs.readFileSync(page, 'utf8');
    const start = "<script>\n'use strict';";
    if (!html.includes(start))
      throw new Error(`the page's first script does not begin ${JSON.stringify(start)}`);
    const at = html.indexOf(start) + start.length;
    fs.writeFileSync(page, html.slice(0, at) +
      `\nglobalThis.__stryker__ = {activeMutant: ${JSON.stringify(mutant)}};` + html.slice(at));
    verdict = await judgePage(__dirname, page, mutant);
    console.log(`mutant ${mutant}: ${verdict}`);
    if (/^(flaky|not run)/.test(verdict)) {
      fs.mkdirSync(path.join(build, 'mutants'), {recursive: true});
      fs.appendFileSync(path.join(build, 'mutants', 'not-run'), `${mutant} ${verdict}\n`);
    }
  } finally {
    fs.rmSync(page, {force: true});
    process.exitCode = verdict === 'survived' ? 0 : 1;
  }
})();
