// The web page's figures for bench/run: its size, and the time from the
// start of loading to the first prompt shown with typing going to its field,
// over `loads` loads in headless Chromium (puppeteer-core from web/).
//   node bench/page.js path/to/fluid.html [loads]     prints JSON
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '..', 'web', 'node_modules', 'puppeteer-core'));

(async () => {
  const file = path.resolve(process.argv[2]);
  const loads = Number(process.argv[3] || 20);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fluid-bench-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile],
  });
  const times = [];
  try {
    for (let i = 0; i < loads; ++i) {
      const page = await browser.newPage();
      await page.goto('file://' + file);
      await page.waitForFunction(() => window.fluidFirstPrompt !== undefined);
      times.push(await page.evaluate(() => window.fluidFirstPrompt));
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  times.sort((a, b) => a - b);
  console.log(JSON.stringify({bytes: fs.statSync(file).size, first_prompt_ms: times}));
})();
