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
    name: 'a tab in pasted cells is white space',
    steps: [['paste', '10\t4\n'], ['wait', banner + 'input f = 10 4\ninput a = output is 2.50\n' + question],
            ['type', 'y'], ['enter'], ['type', 'k']],
    screen: banner + 'input f = 10 4\ninput a = output is 2.50\n' + question + 'y',
    ended: true,
  },
  {
    name: 'arrow keys edit the line, and never reach the program',
    steps: [['type', '12'], ['press', 'ArrowLeft'], ['type', '3'], ['press', 'Home'], ['press', 'Delete'],
            ['press', 'End'], ['type', '0'], ['press', 'ArrowUp'], ['press', 'ArrowDown'], ['enter'],
            ['type', '4 y'], ['enter'], ['type', 'k']],
    screen: banner + pass('320', '4 y', '80.00'),
    ended: true,
  },
  {
    name: 'Backspace after an emoji takes it whole',
    steps: [['type', '1'], ['type', '😀'], ['backspace'], ['type', '0'], ['enter'], ['type', '4 y'], ['enter'],
            ['type', 'k']],
    screen: banner + 'input f = 10\ninput a = 4 y\noutput is 2.50\n' + question,
    ended: true,
  },
  {
    name: 'Ctrl-U clears the line',
    steps: [['type', '99'], ['ctrl', 'KeyU'], ['type', '10 4 y'], ['enter'], ['type', 'k']],
    screen: banner + 'input f = 10 4 y\ninput a = output is 2.50\n' + question,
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
    else if (action === 'press')
      await page.keyboard.press(text);
    else if (action === 'ctrl-d' || action === 'ctrl')
      await ctrl(page, action === 'ctrl' ? text : 'KeyD');
    else if (action === 'paste')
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

// A new page with the program at its first prompt; `before` runs in the
// page before its own scripts.
async function open(browser, viewport = {width: 820, height: 640}, before = null) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (before)
    await page.evaluateOnNewDocument(before);
  await page.goto('file://' + page_file);
  if (!before)
    await until(page, () => window.fluidScreen && window.fluidScreen().endsWith('input f ='), 'the first prompt');
  return page;
}

const activeId = (page) => page.evaluate(() => document.activeElement &&
  (document.activeElement.id || document.activeElement.className));

// Every WCAG 2.1 A and AA rule of axe-core, and its rules for landmarks.
async function axeViolations(page, when) {
  await page.addScriptTag({path: require.resolve('axe-core/axe.min.js')});
  const found = await page.evaluate(async () => {
    const result = await axe.run(document, {
      runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']},
      rules: {'landmark-one-main': {enabled: true}, 'region': {enabled: true}},
    });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target).join(' ')}`);
  });
  return found.map((v) => `axe, ${when}: ${v}`);
}

// Whether the cursor's row of the terminal is inside the window.
const cursorInView = (page) => page.evaluate(() => {
  const term = window.fluidTerminal;
  const screen = term.element.querySelector('.xterm-screen').getBoundingClientRect();
  const row = screen.height / term.rows;
  const top = screen.top + term.buffer.active.cursorY * row;
  return top >= 0 && top + row <= window.innerHeight;
});

// Presses key with Control held.
async function ctrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Answers one pass with y, presses the key, and waits for the end.
async function finish(page) {
  await page.keyboard.type('1 1 y');
  await page.keyboard.press('Enter');
  await page.keyboard.press('KeyK');
  await until(page, () => !window.fluidRunning(), 'the end');
}

async function passes(page, count) {
  await page.focus('.xterm-helper-textarea');
  for (let i = 0; i < count; ++i) {
    await page.keyboard.type('1', {delay: 5});
    await page.keyboard.press('Enter');
    await page.keyboard.type('3', {delay: 5});
    await page.keyboard.press('Enter');
    await page.keyboard.type('n', {delay: 5});
    await page.keyboard.press('Enter');
  }
  await until(page, (n) => (window.fluidScreen().match(/output is 0.33/g) || []).length === n &&
              window.fluidScreen().endsWith('input f ='), `${count} passes`, count);
}

const checks = [
  ['one offline file under 600 KB', async () =>
    fs.statSync(page_file).size < 600 * 1024 ? [] : [`${fs.statSync(page_file).size} bytes`]],
  ['keyboard only: Tab leaves the terminal, Shift+Tab comes back, the end focuses Start again', async (browser) => {
    const page = await open(browser);
    const problems = [];
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.press('Tab');
    if ((await activeId(page)) === 'xterm-helper-textarea')
      problems.push('Tab stays in the terminal');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    if ((await activeId(page)) !== 'xterm-helper-textarea')
      problems.push('Shift+Tab does not come back to the terminal: ' + await activeId(page));
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    if ((await activeId(page)) !== 'screen-reader')
      problems.push('Shift+Tab from the terminal does not reach the check box: ' + await activeId(page));
    await page.keyboard.press('Tab');
    await finish(page);
    if ((await activeId(page)) !== 'start-again')
      problems.push('the end leaves the focus on ' + await activeId(page));
    if (!(await page.evaluate(() => window.fluidTerminal.options.disableStdin)))
      problems.push('the ended terminal still takes input');
    if ((await page.title()) !== 'fluid (ended)')
      problems.push('title at the end: ' + await page.title());
    await page.keyboard.press('Enter');
    await until(page, () => window.fluidRunning() && window.fluidScreen() === 'Program of fluid\n' +
                'By Miss Tevrasa Quellmar\nClass 6/1 No.22 ID40376\nOrrisfield school\ninput f =', 'a fresh start')
      .catch(() => problems.push('Enter on Start again does not start afresh'));
    if ((await page.title()) !== 'fluid')
      problems.push('title after starting again: ' + await page.title());
    await page.close();
    return problems;
  }],
  ['axe-core finds no WCAG 2.1 A or AA violation: at load, with an error, without screen reader words, at the end',
    async (browser) => {
      const page = await open(browser);
      let problems = await axeViolations(page, 'at load');
      await page.focus('.xterm-helper-textarea');
      await page.keyboard.type('abc');
      await page.keyboard.press('Enter');
      await until(page, () => window.fluidScreen().includes('fluid: not a number: abc'), 'the error');
      problems = problems.concat(await axeViolations(page, 'with an error'));
      await page.click('#screen-reader');
      problems = problems.concat(await axeViolations(page, 'screen reader words off'));
      await page.focus('.xterm-helper-textarea');
      await finish(page);
      problems = problems.concat(await axeViolations(page, 'at the end'));
      await page.close();
      return problems;
    }],
  ['a 360 px phone with touch: no sideways scrolling, the cursor in view after several passes', async (browser) => {
    const page = await open(browser, {width: 360, height: 640, isMobile: true, hasTouch: true, deviceScaleFactor: 3});
    const problems = [];
    await passes(page, 6);
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    if (wide > 0)
      problems.push(`the page is ${wide} px wider than the phone`);
    if (!(await cursorInView(page)))
      problems.push('the cursor is out of view');
    const font = await page.$eval('.xterm-helper-textarea', (e) => parseFloat(getComputedStyle(e).fontSize));
    if (font < 16)
      problems.push(`the input text is ${font} px`);
    await page.close();
    return problems;
  }],
  ['a small window at twice the scale (1366 x 768 at 200%): the cursor in view', async (browser) => {
    const page = await open(browser, {width: 683, height: 384, deviceScaleFactor: 2});
    const problems = [];
    await passes(page, 5);
    if (!(await cursorInView(page)))
      problems.push('the cursor is out of view');
    await finish(page);
    const statusInView = await page.$eval('#status', (e) => {
      const r = e.getBoundingClientRect();
      return r.top >= 0 && r.bottom <= window.innerHeight + 1;  // as scrolled, to the pixel
    });
    if (!statusInView)
      problems.push('the end of the program is out of view');
    await page.close();
    return problems;
  }],
  ['without WebAssembly the page says what is missing', async (browser) => {
    const page = await open(browser, undefined, () => { delete window.WebAssembly; });
    const problems = [];
    await until(page, () => document.getElementById('problem').textContent !== '', 'a message')
      .catch(() => problems.push('no message'));
    const text = await page.$eval('#problem', (e) => e.textContent);
    if (!/WebAssembly/.test(text) || !/allow/.test(text))
      problems.push('the message: ' + JSON.stringify(text));
    problems.push(...await axeViolations(page, 'with the message'));
    await page.close();
    return problems;
  }],
  ['Ctrl+C copies a selection, and with none drops the line', async (browser) => {
    const page = await open(browser);
    const problems = [];
    await page.focus('.xterm-helper-textarea');
    await page.evaluate(() => window.fluidTerminal.selectAll());
    await ctrl(page, 'KeyC');
    const copied = await page.evaluate(() => window.fluidCopied || '');
    if (!copied.includes('Orrisfield school'))
      problems.push('copied: ' + JSON.stringify(copied));
    await page.evaluate(() => window.fluidTerminal.clearSelection());
    await page.keyboard.type('99');
    await ctrl(page, 'KeyC');
    await page.keyboard.type('10 4 y');
    await page.keyboard.press('Enter');
    await until(page, () => window.fluidScreen().includes('output is 2.50'), 'the result')
      .catch(async () => problems.push('screen: ' + await page.evaluate(() => window.fluidScreen())));
    await page.close();
    return problems;
  }],
  ['screen readers hear the prompts, the results, the errors and the editing', async (browser) => {
    const page = await open(browser);
    const problems = [];
    const heard = () => page.$$eval('#spoken p', (ps) => ps.map((p) => p.textContent));
    await until(page, () => [...document.querySelectorAll('#spoken p')].some((p) => p.textContent === 'input f = '),
                'the first prompt in words').catch(() => {});
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.type('a');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('x');
    await page.keyboard.press('Enter');
    await page.keyboard.type('10 4 n');
    await page.keyboard.press('Enter');
    await until(page, () => window.fluidScreen().endsWith('(y or n) : input f ='), 'the second pass');
    const words = await heard();
    // Single characters as they are typed; lines as the terminal shows them.
    for (const expected of ['a', 'erased a', 'x'])
      if (!words.includes(expected))
        problems.push('not heard: ' + JSON.stringify(expected));
    for (const expected of ['Program of fluid', 'input f = ', 'fluid: not a number: x', 'output is 2.50',
                            'Result of fluid', 'Are you Exit Program (y or n) : input f = '])
      if (!words.some((w) => w.includes(expected)))
        problems.push('not heard: ' + JSON.stringify(expected));
    // Turned off and on again: the focus stays on the check box, and the
    // prompt is said again.
    await page.focus('#screen-reader');
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    if ((await activeId(page)) !== 'screen-reader')
      problems.push('the check box moves the focus to ' + await activeId(page));
    const last = (await heard()).pop();
    if (!last.trimEnd().endsWith('input f ='))
      problems.push('turned on, it says ' + JSON.stringify(last));
    await page.close();
    return problems;
  }],
];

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
    for (const [name, check] of checks) {
      let problems;
      try {
        problems = await check(browser);
      } catch (e) {
        problems = [String(e && e.stack || e)];
      }
      if (problems.length === 0) {
        console.log(`page: ${name}: ok`);
      } else {
        failed += 1;
        console.error(`page: ${name}: FAILED\n  ` + problems.join('\n  '));
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  process.exitCode = failed ? 1 : 0;
})().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
