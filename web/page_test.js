// The page in a real browser: headless Chromium, driven by puppeteer-core,
// typed at as a person would type, each case's terminal text compared with
// the transcript a terminal shows for the console build.
//   node page_test.js path/to/fluid.html [screenshot.png]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const page_file = path.resolve(process.argv[2]);
const screenshot = process.argv[3];

const banner = 'Program of fluid\nBy Miss Tevrasa Quellmar\nClass 6/1 No.22 ID40376\nOrrisfield school\n';
const question = 'Result of fluid\nAre you Exit Program (y or n) : ';
const pass = (f, a, q) => `input f = ${f}\ninput a = ${a}\noutput is ${q}\n` + question;

// Each case: what the person does, then the terminal's text, whether the
// program has ended, and the rows that must be red (standard error).
const cases = [
  {
    name: 'the worked example, then a key',
    steps: [['type', '10'], ['enter'], ['type', '4'], ['enter'], ['type', 'y'], ['enter'],
            ['wait', banner + pass('10', '4', '2.50') + 'y'], ['screenshot'], ['type', 'k']],
    screen: banner + pass('10', '4', '2.50') + 'y',
    ended: true,
  },
  {
    name: 'a refused word',
    steps: [['type', 'abc'], ['enter']],
    screen: banner + 'input f = abc\nfluid: not a number: abc\ninput f =',
    red: ['fluid: not a number: abc'],
    ended: false,
  },
  {
    name: 'two passes',
    steps: [['type', '1'], ['enter'], ['type', '3'], ['enter'], ['type', 'n'], ['enter'],
            ['type', '-7'], ['enter'], ['type', '2'], ['enter'], ['type', 'y'], ['enter'], ['type', ' ']],
    screen: banner + pass('1', '3', '0.33') + 'n\n' + pass('-7', '2', '-3.50') + 'y',
    ended: true,
  },
  {
    name: 'several answers on one line',
    steps: [['type', '10 4 y'], ['enter'], ['type', 'q']],
    screen: banner + 'input f = 10 4 y\ninput a = output is 2.50\n' + question,
    ended: true,
  },
  {
    name: 'zero divisors',
    steps: [['type', '5 0 n'], ['enter'], ['type', '0 0 y'], ['enter'], ['enter']],
    screen: banner + 'input f = 5 0 n\ninput a = output is inf\n' + question +
            'input f = 0 0 y\ninput a = output is nan\n' + question,
    ended: true,
  },
  {
    name: 'Backspace edits the line',
    steps: [['type', '19'], ['backspace'], ['type', '0'], ['enter'], ['type', '44'], ['backspace'],
            ['enter'], ['type', 'yes'], ['enter'], ['type', 'x']],
    screen: banner + pass('10', '4', '2.50') + 'yes',
    ended: true,
  },
  {
    name: 'Ctrl-D on an empty line ends the input',
    steps: [['type', '10'], ['enter'], ['ctrl-d']],
    screen: banner + 'input f = 10\ninput a =',
    ended: true,
  },
  {
    // As at a terminal, what is pasted is echoed at once, and read a line at
    // a time as the program asks.
    name: 'pasted lines are taken one by one',
    steps: [['paste', '10\n4\nn\n1 3\ny\n'], ['type', 'k']],
    screen: banner + 'input f = 10\n4\nn\n1 3\ny\ninput a = output is 2.50\n' + question +
            'input f = input a = output is 0.33\n' + question,
    ended: true,
  },
];

async function until(page, test, what, ...args) {
  for (let waited = 0; waited < 10000; waited += 50) {
    if (await page.evaluate(test, ...args))
      return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('gave up waiting for ' + what);
}

async function run_case(browser, c) {
  const page = await browser.newPage();
  await page.setViewport({width: 820, height: 640});
  const fetched = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith('file:') || url.startsWith('data:')) {
      request.continue();
    } else {
      fetched.push(url);
      request.abort();
    }
  });
  await page.goto('file://' + page_file);
  await until(page, () => window.fluidScreen && window.fluidScreen().endsWith('input f ='), 'the first prompt');
  await page.focus('.xterm-helper-textarea');
  for (const [action, text] of c.steps) {
    if (action === 'type')
      await page.keyboard.type(text, {delay: 20});
    else if (action === 'enter')
      await page.keyboard.press('Enter');
    else if (action === 'backspace')
      await page.keyboard.press('Backspace');
    else if (action === 'ctrl-d') {
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyD');
      await page.keyboard.up('Control');
    } else if (action === 'paste')
      await page.evaluate((t) => window.fluidTerminal.paste(t), text);
    else if (action === 'wait')
      await until(page, (t) => window.fluidScreen() === t, JSON.stringify(text), text).catch(() => {});
    else if (action === 'screenshot' && screenshot)
      await page.screenshot({path: screenshot});
  }
  // Let the program catch up, then look.
  const expected = c.screen.replace(/ +$/gm, '');
  await until(page, (t, ended) => window.fluidScreen() === t && window.fluidRunning() === !ended,
              'the expected screen', expected, c.ended).catch(() => {});
  const screen = await page.evaluate(() => window.fluidScreen());
  const running = await page.evaluate(() => window.fluidRunning());
  const problems = [];
  if (screen !== expected)
    problems.push('screen:\n' + screen + '\n--- expected:\n' + expected);
  if (running === c.ended)
    problems.push(c.ended ? 'still running' : 'ended');
  if (c.ended) {
    const status = await page.$eval('#status', (e) => e.textContent);
    if (!status.includes('ended') || !(await page.$('#start-again')))
      problems.push('no word of the end and no way to start again: ' + JSON.stringify(status));
  }
  for (const row of c.red || []) {
    const red = await page.evaluate((row) => {
      const buffer = window.fluidTerminal.buffer.active;
      for (let i = 0; i < buffer.length; ++i) {
        const line = buffer.getLine(i);
        if (line.translateToString(true) === row) {
          const cell = line.getCell(0);
          return cell.isFgPalette() && cell.getFgColor() === 1;
        }
      }
      return false;
    }, row);
    if (!red)
      problems.push('not in red: ' + row);
  }
  if (fetched.length > 0)
    problems.push('fetched from the network: ' + fetched.join(' '));
  await page.close();
  return problems;
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fluid-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--user-data-dir=' + profile],
  });
  let failed = 0;
  try {
    for (const c of cases) {
      const problems = await run_case(browser, c);
      if (problems.length === 0) {
        console.log(`page: ${c.name}: ok`);
      } else {
        failed += 1;
        console.error(`page: ${c.name}: FAILED\n  ` + problems.join('\n  '));
      }
    }
    // Starting again gives a fresh dialogue.
    const page = await browser.newPage();
    await page.goto('file://' + page_file);
    await until(page, () => window.fluidScreen && window.fluidScreen().endsWith('input f ='), 'the first prompt');
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.type('1 1 y');
    await page.keyboard.press('Enter');
    await page.keyboard.press('KeyK');
    await until(page, () => !window.fluidRunning(), 'the end');
    await page.click('#start-again');
    await until(page, () => window.fluidScreen() === 'Program of fluid\nBy Miss Tevrasa Quellmar\n' +
                'Class 6/1 No.22 ID40376\nOrrisfield school\ninput f =', 'a fresh start')
      .then(() => console.log('page: starting again: ok'))
      .catch(() => { failed += 1; console.error('page: starting again: FAILED'); });
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  process.exitCode = failed ? 1 : 0;
})().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
