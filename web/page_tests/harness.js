// What the page's checks share: the options of the run (page_test.js's
// arguments), the dialogue's texts, the browser and the page opened in it,
// the tests' own reading of the dialogue, and the helpers that act as a
// student does (typing, pasting, copying) or compare with the console.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

// The run's options: --browser chromium|firefox; page_test.js's --only TEXT
// and --mutant; page_fuzz.js's --seconds N and --seed S; then the page, and
// where page_test.js's screenshot goes.
const options = {browser: 'chromium', only: '', mutant: false, seconds: '60', seed: ''};
const positional = [];
for (const args = process.argv.slice(2); args.length > 0;) {
  const arg = args.shift();
  if (arg === '--mutant')
    options.mutant = true;
  else if (/^--(browser|only|seconds|seed)$/.test(arg))
    options[arg.slice(2)] = args.shift();
  else
    positional.push(arg);
}
const {browser: browserName, only, mutant} = options;
const seconds = Number(options.seconds);
const seed = options.seed === '' ? null : Number(options.seed);
const pageFile = path.resolve(positional[0] || '');
const screenshot = positional[1];
const firefox = browserName === 'firefox';

// The dialogue's texts (tests/texts.json). The worked example, answered 10,
// 4 and y, writes workedExample: what the page shows but for the lines typed.
const texts = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'tests', 'texts.json'), 'utf8'));
const {banner, promptF: F, promptA: A, output: OUT} = texts;
const workedExample = banner + F + A + OUT + '2.50' + texts.exitQuestion;
const question = texts.exitQuestion.slice(1);  // after the result's line break
const [resultLine, exitLine] = question.split('\n');
const exitQuestion = exitLine.trim();  // as a field's name is said
const pass = (f, a, q) => `${F}${f}\n${A}${a}\n${OUT}${q}\n` + question;
const kMaxBytes = 64 * 1024;

// Waits until test is true in the page. A test that throws is not true yet:
// after a load or a reload, page.js (and the window.fluid* functions it
// defines) runs only once the page has unpacked it, after the first screen
// has shown.
async function until(page, test, what, ...args) {
  let why = '';
  for (let waited = 0; waited < 10000; waited += 50) {
    try {
      if (await page.evaluate(test, ...args))
        return true;
    } catch (e) {
      why = ` (${String(e.message || e).split('\n')[0]})`;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('gave up waiting for ' + what + why);
}

// The text added to the page's live regions, as a screen reader is given
// it, collected from the start in window.fluidHeard.
function listenToLiveRegions() {
  window.fluidHeard = [];
  new MutationObserver((records) => {
    for (const r of records) {
      const region = r.target.nodeType === 1 ? r.target : r.target.parentElement;
      const live = region && region.closest('[aria-live], [role=status], [role=alert], [role=log]');
      if (!live)
        continue;
      for (const node of r.addedNodes)
        if (node.textContent.trim() !== '')
          window.fluidHeard.push(node.textContent.trim());
      if (r.type === 'characterData' && r.target.textContent.trim() !== '')
        window.fluidHeard.push(r.target.textContent.trim());
    }
  }).observe(document, {subtree: true, childList: true, characterData: true});
}

// What a student gets of the dialogue, read from the DOM by the tests
// themselves (the page gives no account of itself), put in every page the
// tests open: the transcript's lines, each a block of it or, in a chunk
// that has settled to text, what its line breaks part, and of each
//   testShown()    the text, as it shows: as a person selects and copies
//                  it (a check holds the two alike; innerText would count
//                  an empty line's <br> at a block's end twice, and leaves
//                  out what content-visibility skips)
//   testWritten()  what the program wrote of it: the text without the
//                  answers (the echo spans), each line break that an answer
//                  ended being the answer's
function readers() {
  const lines = () => {
    const all = [];
    let line = null;
    const begin = () => all.push(line = {shown: '', written: '', answered: false});
    const inline = (node) => {
      if (node.nodeType === Node.TEXT_NODE) {
        node.data.split('\n').forEach((part, i) => {
          if (i > 0)
            begin();
          line.shown += part;
          line.written += part;
        });
      } else if (node.classList.contains('echo')) {
        line.shown += node.textContent;
        line.answered = true;
      } else {
        node.childNodes.forEach(inline);
      }
    };
    const transcript = document.getElementById('transcript');
    for (const chunk of transcript ? transcript.children : []) {
      line = null;
      for (const node of chunk.childNodes) {
        if (node.nodeType === Node.ELEMENT_NODE && node.classList.contains('line')) {
          begin();
          node.childNodes.forEach(inline);
          line = null;
        } else {
          if (!line)
            begin();
          inline(node);
        }
      }
    }
    return all;
  };
  window.testShown = () => lines().map((l) => l.shown).join('\n');
  window.testWritten = () => lines().map(
      (l, i, all) => l.written + (i < all.length - 1 && !l.answered ? '\n' : '')).join('');
}

async function newPage(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(readers);
  return page;
}

// The page from a web server of the test's own, on this machine, as a school's
// server or learning platform sends it: with the headers given, and, after
// `pause` ms, a pause of that long after `before`, the part of the page up
// to the first text it holds (as a slow network brings a page in parts).
// Its address; close() ends it.
const served = 'http://127.0.0.1:';
// Any other address gives a page that holds fluid.html in a frame whose
// attributes `frame` gives (in `frames` such frames, one after another).
async function serve({headers = {}, before = null, pause = 0, frame = '', frames = 1} = {}) {
  const page = fs.readFileSync(pageFile);
  const cut = before === null ? page.length : page.indexOf(before) + before.length;
  const server = require('http').createServer((request, response) => {
    if (request.url !== '/fluid.html') {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
      response.end('<!DOCTYPE html><title>a lesson</title>' +
                   `<iframe ${frame} src="/fluid.html" style="width: 700px; height: 500px"></iframe>`.repeat(frames));
      return;
    }
    response.writeHead(200, Object.assign({'Content-Type': 'text/html; charset=utf-8'}, headers));
    response.write(page.subarray(0, cut));
    setTimeout(() => response.end(page.subarray(cut)), pause);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.unref();  // a check that fails before close() does not keep the tests from ending
  return {url: `${served}${server.address().port}/fluid.html`, close: () => server.close()};
}

// A new page with the program at its first prompt, network refused (but for
// the test's own server); `before` runs in the page before its own scripts,
// given `arg`.
async function open(browser, viewport = {width: 820, height: 640}, before = null, file = pageFile, arg = undefined) {
  const page = await newPage(browser);
  await page.setViewport(viewport);
  page.fetched = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith('file:') || url.startsWith('data:') || url.startsWith(served)) {
      request.continue();
    } else {
      page.fetched.push(url);
      request.abort();
    }
  });
  await page.evaluateOnNewDocument(listenToLiveRegions);
  if (before)
    await page.evaluateOnNewDocument(before, arg);
  await page.goto(file.startsWith(served) ? file : 'file://' + file);
  if (!before)
    await until(page, () => performance.getEntriesByName('fluid-ready').length > 0 &&
                document.activeElement && document.activeElement.nodeName === 'INPUT' &&
                document.activeElement.hasAttribute('aria-labelledby'), 'the first prompt');
  return page;
}

const screenText = (page) => page.evaluate(() => window.testShown());
const fieldValue = (page) => page.evaluate(() => {
  const f = document.querySelector('#transcript input:not([disabled])');
  return f ? f.value : null;
});

// The accessible name of an element (the focused one by default): from
// Chromium's accessibility tree; in Firefox, whose tree WebDriver BiDi does
// not show, from the element's aria-labelledby or aria-label, as the
// accessible name computation takes them (what Firefox itself says is the
// screen-reader check's to hear).
async function accessibleName(page, element = null) {
  const handle = element || await page.evaluateHandle(() => document.activeElement);
  if (firefox)
    return page.evaluate((e) => {
      const ids = e.getAttribute('aria-labelledby');
      if (ids)
        return ids.split(/\s+/).map((id) => document.getElementById(id))
          .filter((n) => n).map((n) => n.textContent).join(' ');
      return e.getAttribute('aria-label');
    }, handle);
  const node = await page.accessibility.snapshot({root: handle, interestingOnly: false});
  return node ? node.name : null;
}
const focusedName = (page) => accessibleName(page);

async function ctrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Answers one pass with y, presses the key, and waits for the end.
async function finish(page) {
  await page.keyboard.type('1 1 y');
  await page.keyboard.press('Enter');
  await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
  await page.keyboard.press('KeyK');
  await until(page, () => !window.fluidRunning(), 'the end');
}

// Puts text on the clipboard, byte for byte, as a copy from another program
// would: Ctrl+C, with the page's copy event giving the text.
async function toClipboard(page, text) {
  await page.evaluate((t) => document.addEventListener('copy', (event) => {
    event.clipboardData.setData('text/plain', t);
    event.preventDefault();
  }, {once: true, capture: true}), text);
  await ctrl(page, 'KeyC');
}

// What the clipboard holds, pasted with Ctrl+V into a text area of the
// test's own; the focus then back where it was.
async function fromClipboard(page) {
  await page.evaluate(() => {
    window.fluidFocused = document.activeElement;
    const area = document.createElement('textarea');
    area.id = 'test-clipboard';
    document.body.appendChild(area);
    area.focus();
  });
  await ctrl(page, 'KeyV');
  return page.evaluate(() => {
    const area = document.getElementById('test-clipboard');
    area.remove();
    if (window.fluidFocused)
      window.fluidFocused.focus();
    return area.value;
  });
}

// Selects the whole page and copies it, as Ctrl+A and Ctrl+C do with the
// focus on the page; what was copied.
async function copyAll(page) {
  await page.evaluate(() => {
    document.activeElement.blur();
    document.getSelection().selectAllChildren(document.body);
  });
  await ctrl(page, 'KeyC');
  return fromClipboard(page);
}

// Puts text in the focused field as a paste (through the real clipboard),
// or as an on-screen keyboard or input method puts it in at once.
async function putIn(page, text, how) {
  if (how === 'paste') {
    await toClipboard(page, text);
    await ctrl(page, 'KeyV');
  } else if (firefox) {
    // puppeteer puts text in Firefox only a character at a time: the
    // beforeinput event that an input method sends, made here
    await page.evaluate((t) => document.activeElement.dispatchEvent(
        new InputEvent('beforeinput', {inputType: 'insertText', data: t, cancelable: true, bubbles: true})), text);
  } else {
    await page.keyboard.sendCharacter(text);  // beforeinput, insertText, with the line breaks
  }
}


// Every WCAG 2.2 A and AA rule of axe-core, and its best practices.
async function axeViolations(page, when) {
  await page.addScriptTag({path: require.resolve('axe-core/axe.min.js')});
  const found = await page.evaluate(async () => {
    const result = await axe.run(document, {
      runOnly: {type: 'tag',
                values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice']},
    });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target).join(' ')}`);
  });
  return found.map((v) => `axe, ${when}: ${v}`);
}

// WCAG 1.4.12's text spacing, as a reader's style sheet may set it.
const textSpacing = `* { line-height: 1.5 !important; letter-spacing: 0.12em !important;
  word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }`;

// What is cut off or scrolls sideways: the page wider than the window, or
// a line of the transcript wider than its box.
const overflow = (page) => page.evaluate(() => {
  const found = [];
  const wide = document.documentElement.scrollWidth - window.innerWidth;
  if (wide > 0)
    found.push(`the page is ${wide} px wider than the window`);
  const box = document.getElementById('transcript');
  if (box.scrollWidth > box.clientWidth)
    found.push(`the transcript is ${box.scrollWidth - box.clientWidth} px wider than its box`);
  const right = box.getBoundingClientRect().right;
  for (const e of box.querySelectorAll('span, input'))
    for (const r of e.getClientRects())
      if (r.right > right + 0.5)
        found.push(`cut off: ${JSON.stringify(e.textContent || e.value)}`);
  return found;
});

// A lesson of `passes` passes, with a refused answer every seventh, and
// empty lines between, none to three.
const lesson = (passes) => Array.from({length: passes}, (_, i) =>
  '1 3 n\n' + (i % 7 === 3 ? 'abc\n' : '') + '\n'.repeat(i % 4)).join('');


// The console build of the page's own program: fluid.js under node.
function consoleOutput(input) {
  const run = require('child_process').spawnSync(
    'sh', ['-c', '"$0" "$1" "$2" 2>&1', process.execPath, path.join(__dirname, '..', 'run-node.js'),
           path.join(path.dirname(pageFile), 'fluid.js')],
    {input});
  return run.stdout.toString();
}

// What a console shows of the console build of the page's own program
// (fluid.js under node) on a pseudo-terminal (script(1)'s), each answer typed
// once the program has written all it writes before it, with Enter (null
// for Ctrl+D; an array, lines pasted at once); its line ends as LF. The
// saved dialogue is to be this, byte for byte.
function consoleTranscript(answers) {
  const left = [...answers];
  return new Promise((resolve, reject) => {
    const quoted = (word) => `'${word.replace(/'/g, "'\\''")}'`;
    const command = [process.execPath, path.join(__dirname, '..', 'run-node.js'),
                     path.join(path.dirname(pageFile), 'fluid.js')].map(quoted).join(' ');
    const child = require('child_process').spawn('script', ['-qfec', command, '/dev/null'],
                                                 {stdio: ['pipe', 'pipe', 'inherit']});
    let shown = '';
    let quiet = null;
    const giveUp = setTimeout(() => {
      child.kill();
      reject(new Error('the console build did not end within 20 s: ' + JSON.stringify(shown)));
    }, 20000);
    child.stdout.on('data', (data) => {
      shown += data;
      clearTimeout(quiet);
      quiet = setTimeout(() => {
        if (left.length > 0) {
          const answer = left.shift();
          child.stdin.write(answer === null ? '\x04' :  // Ctrl+D, the end of the input
                            Array.isArray(answer) ? answer.map((line) => line + '\r').join('') : answer + '\r');
        }
      }, 150);
    });
    child.on('exit', () => {
      clearTimeout(quiet);
      clearTimeout(giveUp);
      resolve(shown.replace(/\r\n/g, '\n'));
    });
  });
}

// The text that the page's "Save the dialogue" saves.
const savedText = (page) => page.evaluate(async () => (await fetch(document.getElementById('save').href)).text());

// A check that runs in Chromium only, for the reason given.
const chromiumOnly = (why, check) => (browser) => firefox ? {skipped: why} : check(browser);

// The contrast of two CSS colours (rgb() or rgba()), as WCAG defines it.
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// What goes wrong in the harness, not in the page: a browser that does not
// start. A check that meets one has not run, so it neither passes nor fails:
// the run ends with status 2 (mutant-test.js runs it again).
class HarnessError extends Error {}

// The browser, headless, with a profile of its own; Firefox with extra
// preferences, if any.
async function launch(profile, prefs = {}) {
  try {
    return await launchBrowser(profile, prefs);
  } catch (e) {
    throw new HarnessError(`${browserName} did not start: ${e.message}`);
  }
}

async function launchBrowser(profile, prefs) {
  if (firefox)
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: prefs,
    });
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--user-data-dir=' + profile],
  });
}

// A closed browser's profile folder. Firefox may still be writing in it
// as it closes, and a removal then fails (ENOTEMPTY): tried again a few
// times, and if it still fails, said, but the page is not at fault.
function removeProfile(profile) {
  try {
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5, retryDelay: 200});
  } catch (e) {
    console.error(`page, ${browserName}: warning: ${profile} is left: ${e.message}`);
  }
}

module.exports = {
  browserName,
  seconds,
  seed,
  only,
  mutant,
  pageFile,
  screenshot,
  firefox,
  texts,
  banner,
  F,
  A,
  OUT,
  workedExample,
  question,
  resultLine,
  exitLine,
  exitQuestion,
  pass,
  kMaxBytes,
  until,
  listenToLiveRegions,
  readers,
  newPage,
  served,
  serve,
  open,
  screenText,
  fieldValue,
  accessibleName,
  focusedName,
  ctrl,
  finish,
  toClipboard,
  fromClipboard,
  copyAll,
  putIn,
  axeViolations,
  textSpacing,
  overflow,
  lesson,
  consoleOutput,
  consoleTranscript,
  savedText,
  chromiumOnly,
  contrast,
  HarnessError,
  launch,
  launchBrowser,
  removeProfile,
};
