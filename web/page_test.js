// The page in a real browser, headless Chromium or Firefox driven by
// puppeteer-core (Chromium over its DevTools protocol, Firefox over WebDriver
// BiDi), as people use it: typed at, pasted into, reloaded, turned and
// zoomed on a phone, by keyboard alone, and as a screen reader meets it (the
// focused field's name in the browser's accessibility tree, the text added
// to live regions), with axe-core. The checks are in page_tests/, a file a
// concern, on one shared set-up (page_tests/harness.js).
//   node page_test.js [--browser chromium|firefox] [--only TEXT] [--mutant] path/to/fluid.html [screenshot.png]
// (--only TEXT: only the checks whose names have TEXT in them; --mutant: the
// page holds a mutation tester's mutants, so its size says nothing, and the
// tests stop at the first that fails: see mutant-test.js). Its status: 0 if
// every check passed, 1 if one failed, 2 if the harness could not run one
// (a browser that did not start).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {HarnessError, browserName, launch, mutant, only, removeProfile} = require('./page_tests/harness.js');

// The checks, by concern, each a list of [name, check(browser)].
const checks = ['dialogue', 'loading', 'typing', 'pasting', 'kept', 'saved', 'heard', 'layout']
  .flatMap((concern) => require(`./page_tests/${concern}.js`));

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `fluid-${browserName}-`));
  const browser = await launch(profile);
  let failed = 0;
  let notRun = 0;
  const report = (name, problems) => {
    if (problems === null)
      return;
    if (problems.notRun) {
      notRun += 1;
      console.error(`page, ${browserName}: ${name}: NOT RUN: ${problems.notRun}`);
    } else if (problems.skipped) {
      console.log(`page, ${browserName}: ${name}: skipped: ${problems.skipped}`);
    } else if (problems.length === 0) {
      console.log(`page, ${browserName}: ${name}: ok`);
    } else {
      failed += 1;
      console.error(`page, ${browserName}: ${name}: FAILED\n  ` + problems.join('\n  '));
    }
  };
  const attempt = async (name, f) => {
    if (!name.includes(only) || (mutant && failed > 0))
      return null;
    try {
      return await f();
    } catch (e) {
      if (e instanceof HarnessError)
        return {notRun: e.message};
      return [String(e && e.stack || e)];
    }
  };
  try {
    for (const [name, check] of checks)
      report(name, await attempt(name, () => check(browser)));
  } finally {
    await browser.close();
    removeProfile(profile);
  }
  process.exitCode = failed ? 1 : notRun ? 2 : 0;
})().catch((e) => {
  console.error(`page, ${browserName}: ${e.message}`);
  process.exitCode = 2;
});
