// The page in a real browser, headless Chromium or Firefox driven by
// puppeteer-core (Chromium over its DevTools protocol, Firefox over WebDriver
// BiDi), as people use it: typed at, pasted into, reloaded, turned and
// zoomed on a phone, by keyboard alone, and as a screen reader meets it (the
// focused field's name in the browser's accessibility tree, the text added
// to live regions), with axe-core.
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
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const browserName = args[0] === '--browser' ? args.splice(0, 2)[1] : 'chromium';
const only = args[0] === '--only' ? args.splice(0, 2)[1] : '';
const mutant = args[0] === '--mutant' && args.splice(0, 1).length > 0;
const pageFile = path.resolve(args[0]);
const screenshot = args[1];
const firefox = browserName === 'firefox';

// The dialogue's texts (tests/texts.json). The worked example, answered 10,
// 4 and y, writes workedExample: what the page shows but for the lines typed.
const texts = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'tests', 'texts.json'), 'utf8'));
const {banner, promptF: F, promptA: A, output: OUT} = texts;
const workedExample = banner + F + A + OUT + '2.50' + texts.exitQuestion;
const question = texts.exitQuestion.slice(1);  // after the result's line break
const [resultLine, exitLine] = question.split('\n');
const exitQuestion = exitLine.trim();  // as a field's name is said
const pass = (f, a, q) => `${F}${f}\n${A}${a}\n${OUT}${q}\n` + question;
const kMaxBytes = 64 * 1024;

// Each case: what the person does, then the transcript (as a console shows
// it, the lines typed where they were typed), and whether it has ended.
const cases = [
  {
    name: 'the worked example, then a key',
    steps: [['type', '10'], ['enter'], ['type', '4'], ['enter'], ['screenshot'], ['type', 'y'], ['enter'],
            ['type', 'k']],
    screen: banner + pass('10', '4', '2.50') + 'y\n',
    output: workedExample,
    ended: true,
  },
  {
    name: 'a refused word, and its message marked as an error',
    steps: [['type', 'abc'], ['enter']],
    screen: banner + `${F}abc\nfluid: not a number: abc\n${F}`,
    errors: ['fluid: not a number: abc'],
    ended: false,
  },
  {
    name: 'two passes',
    steps: [['type', '1'], ['enter'], ['type', '3'], ['enter'], ['type', 'n'], ['enter'],
            ['type', '-7'], ['enter'], ['type', '2'], ['enter'], ['type', 'y'], ['enter'], ['type', ' ']],
    screen: banner + pass('1', '3', '0.33') + 'n\n' + pass('-7', '2', '-3.50') + 'y\n',
    ended: true,
  },
  {
    name: 'several answers on one line',
    steps: [['type', '10 4 y'], ['enter'], ['type', 'q']],
    screen: banner + pass('10', '4', '2.50') + 'y\n',
    ended: true,
  },
  {
    name: 'zero divisors, and Enter as the key',
    steps: [['type', '5 0 n'], ['enter'], ['type', '0 0 y'], ['enter'], ['enter']],
    screen: banner + pass('5', '0', 'inf') + 'n\n' + pass('0', '0', 'nan') + 'y\n',
    ended: true,
  },
  {
    name: 'an empty line answers nothing',
    steps: [['enter'], ['type', '10'], ['enter'], ['type', '4 y'], ['enter'], ['type', 'k']],
    screen: banner + `${F}\n10\n${A}4\n${OUT}2.50\n` + question + 'y\n',
    ended: true,
  },
  {
    name: 'Backspace and the arrow keys edit the field',
    steps: [['type', '19'], ['press', 'Backspace'], ['type', '0'], ['press', 'ArrowLeft'], ['type', '2'],
            ['press', 'Home'], ['press', 'Delete'], ['press', 'End'], ['type', '5'], ['enter'],
            ['type', '4 y'], ['enter'], ['type', 'k']],
    screen: banner + pass('205', '4', '51.25') + 'y\n',
    ended: true,
  },
  {
    name: 'Ctrl+D in an empty field ends the input',
    steps: [['type', '10'], ['enter'], ['ctrl', 'KeyD']],
    screen: banner + `${F}10\n${A}\n`,
    ended: true,
  },
  {
    name: 'Ctrl+D in a field with text is not the end',
    steps: [['type', '10'], ['ctrl', 'KeyD'], ['enter'], ['type', '4 y'], ['enter'], ['type', 'k']],
    screen: banner + pass('10', '4', '2.50') + 'y\n',
    ended: true,
  },
];

// Pastes and text put in at once by an on-screen keyboard or an input
// method: split into lines at LF, CR LF and CR; each line shows at the prompt
// that takes it; an unfinished last part stays in the field.
const pastes = [
  {name: 'lines ending in LF, the last unfinished', text: '10\n4\nn\n7', how: 'paste',
   screen: banner + pass('10', '4', '2.50') + `n\n${F}`, field: '7'},
  {name: 'lines ending in CR LF, the last unfinished', text: '10\r\n4\r\nn\r\n7', how: 'paste',
   screen: banner + pass('10', '4', '2.50') + `n\n${F}`, field: '7'},
  {name: 'lines ending in CR, the last unfinished', text: '10\r4\rn\r7', how: 'paste',
   screen: banner + pass('10', '4', '2.50') + `n\n${F}`, field: '7'},
  {name: 'a row of a spreadsheet: each cell at its question', text: '9\t3\tn\n', how: 'paste',
   screen: banner + pass('9', '3', '3.00') + `n\n${F}`, field: ''},
  {name: 'rows with a refused cell: the rest of its row is dropped, as at a console',
   text: '2,5\t4\tn\n10\t5\tn\n9\t3\tn\n', how: 'paste',
   screen: banner + `${F}2,5\t4\tn\nfluid: not a number: 2,5\n` + pass('10', '5', '2.00') + 'n\n' +
           pass('9', '3', '3.00') + `n\n${F}`, field: ''},
  {name: 'a row of a spreadsheet, unfinished, stays in the field', text: '10\t4\t', how: 'paste',
   screen: banner + F, field: '10\t4\t'},
  {name: 'a row of a spreadsheet, put in at once', text: '10\t4\tn\n', how: 'insert',
   screen: banner + pass('10', '4', '2.50') + `n\n${F}`, field: ''},
  {name: 'words after the exit question\'s y show with it', text: '10 4 y and more\n', how: 'paste',
   screen: banner + pass('10', '4', '2.50') + 'y and more\n', field: ''},
  {name: 'words after the exit question\'s y, the last ending in V, then blanks: they show without the blanks',
   text: '10 4 y and V  \t\n', how: 'paste', screen: banner + pass('10', '4', '2.50') + 'y and V\n', field: ''},
  {name: 'an answer that ends in V, with blanks after it: the word shows, without the blanks',
   text: '1 1 nV  \n', how: 'paste', screen: banner + pass('1', '1', '1.00') + `nV\n${F}`, field: ''},
  {name: 'two lines put in at once by an on-screen keyboard', text: '10\n4\n', how: 'insert',
   screen: banner + `${F}10\n${A}4\n${OUT}2.50\n` + question, field: ''},
];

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
// attributes `frame` gives.
async function serve({headers = {}, before = null, pause = 0, frame = ''} = {}) {
  const page = fs.readFileSync(pageFile);
  const cut = before === null ? page.length : page.indexOf(before) + before.length;
  const server = require('http').createServer((request, response) => {
    if (request.url !== '/fluid.html') {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
      response.end(`<!DOCTYPE html><title>a lesson</title><iframe ${frame} src="/fluid.html" ` +
                   'style="width: 700px; height: 500px"></iframe>');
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

async function runCase(browser, c) {
  const page = await open(browser);
  for (const [action, text] of c.steps) {
    if (action === 'type')
      await page.keyboard.type(text, {delay: 10});
    else if (action === 'enter')
      await page.keyboard.press('Enter');
    else if (action === 'press')
      await page.keyboard.press(text);
    else if (action === 'ctrl')
      await ctrl(page, text);
    else if (action === 'screenshot' && screenshot)
      await page.screenshot({path: screenshot});
  }
  await until(page, (t, ended) => window.testShown() === t && window.fluidRunning() === !ended,
              'the expected screen', c.screen, c.ended).catch(() => {});
  const problems = [];
  const screen = await screenText(page);
  if (screen !== c.screen)
    problems.push('screen:\n' + JSON.stringify(screen) + '\n--- expected:\n' + JSON.stringify(c.screen));
  if (c.output !== undefined && (await page.evaluate(() => window.testWritten())) !== c.output)
    problems.push('output: ' + JSON.stringify(await page.evaluate(() => window.testWritten())));
  if ((await page.evaluate(() => window.fluidRunning())) === c.ended)
    problems.push(c.ended ? 'still running' : 'ended');
  if (c.ended && !(await page.$('#start-again')))
    problems.push('no way to start again');
  for (const error of c.errors || []) {
    const marked = await page.$$eval('#transcript .error', (es) => es.map((e) => {
      const style = getComputedStyle(e);
      return {text: e.textContent, bold: parseInt(style.fontWeight, 10) >= 600,
              bar: parseFloat(style.borderLeftWidth) > 0};
    }));
    const found = marked.find((m) => m.text === error);
    if (!found || !found.bold || !found.bar)
      problems.push('not marked as an error (bold, with a bar): ' + error + ' ' + JSON.stringify(marked));
  }
  if (page.fetched.length > 0)
    problems.push('fetched from the network: ' + page.fetched.join(' '));
  await page.close();
  return problems;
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

async function runPaste(browser, c) {
  const page = await open(browser);
  await putIn(page, c.text, c.how);
  await until(page, (t) => window.testShown() === t, 'the expected screen', c.screen).catch(() => {});
  const problems = [];
  const screen = await screenText(page);
  if (screen !== c.screen)
    problems.push('screen:\n' + JSON.stringify(screen) + '\n--- expected:\n' + JSON.stringify(c.screen));
  const value = await fieldValue(page);
  if (value !== c.field)
    problems.push('left in the field: ' + JSON.stringify(value));
  await page.close();
  return problems;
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

// What is pasted, then Ctrl+D (or a key after y); the page's program must
// write what the console build writes for the same bytes, its standard
// output and error as they interleave.
const sameAsConsole = [
  lesson(150),
  '2,5\t4\tn\n10\t5\tn\n9\t3\tn\n',
  '10 4 n\r\n1 3 n\r\n7\r\n',
  'abc 5 n\n7 2 n\n',
  '  10   4  \n\n n\n\t\t\n-1.5e2\t3\n',
  '1e39 2 n\n\u00bd 2 n\n10 \uff14\n',
  `${'9'.repeat(1100)} 1\n2 4 n\n`,
  '3 4 yes please\n',
  '1 2\rn\r5 5 y\r',
];

// The console build of the page's own program: fluid.js under node.
function consoleOutput(input) {
  const run = require('child_process').spawnSync(
    'sh', ['-c', '"$0" "$1" "$2" 2>&1', process.execPath, path.join(__dirname, 'run-node.js'),
           path.join(path.dirname(pageFile), 'fluid.js')],
    {input});
  return run.stdout.toString();
}

// What a console shows of the console build of the page's own program
// (fluid.js under node) on a pseudo-terminal (script(1)'s), each answer typed
// once the program has written all it writes before it, with Enter (null
// for Ctrl+D); its line ends as LF. The saved dialogue is to be this, byte for byte.
function consoleTranscript(answers) {
  const left = [...answers];
  return new Promise((resolve, reject) => {
    const quoted = (word) => `'${word.replace(/'/g, "'\\''")}'`;
    const command = [process.execPath, path.join(__dirname, 'run-node.js'),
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
          child.stdin.write(answer === null ? '\x04' : answer + '\r');  // null: Ctrl+D, the end of the input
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

const checks = [
  ['the first screen shows and takes typing before the program has loaded', async (browser) => {
    const problems = [];
    // The program held back for a second, as on a slow machine.
    const page = await open(browser, undefined, () => {
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = (...a) => new Promise((r) => setTimeout(r, 1000)).then(() => instantiate(...a));
    });
    await page.waitForFunction(() => document.readyState !== 'loading');
    if ((await screenText(page)) !== banner + F)
      problems.push('at load: ' + JSON.stringify(await screenText(page)));
    const name = await focusedName(page);
    if (name === null || !/^Program of fluid.*Orrisfield school input f =\s*$/.test(name.replace(/\s+/g, ' ')))
      problems.push('at load the focused field is named ' + JSON.stringify(name));
    if (await page.$eval('#no-script', (e) => e.getClientRects().length > 0))
      problems.push('the message for a browser without JavaScript shows');
    if (await page.evaluate(() => performance.getEntriesByName('fluid-ready').length > 0))
      problems.push('the program was ready at once: the test shows nothing');
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    await page.keyboard.type('4');
    await until(page, (t) => window.testShown() === t, 'the first answer taken', banner + `${F}10\n${A}`)
      .catch(async () => problems.push('once loaded: ' + JSON.stringify(await screenText(page))));
    if ((await fieldValue(page)) !== '4')
      problems.push('the field holds ' + JSON.stringify(await fieldValue(page)));
    await page.close();
    return problems;
  }],
  ['on a slow network, what is typed and pasted before the page has come reaches the program line by line', async (browser) => {
    const problems = [];
    // The page up to its first script, then, 4 s later, the rest (the program).
    const server = await serve({before: '</script>', pause: 4000});
    const page = await newPage(browser);
    const loaded = page.goto(server.url);  // which waits for the whole page
    await until(page, () => document.activeElement && document.activeElement.nodeName === 'INPUT',
                'the first field focused');
    if (await page.evaluate(() => typeof window.fluidRunning === 'function'))
      problems.push('the page came whole at once: the test shows nothing');
    for (const answer of ['10', '4', 'n']) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
    await putIn(page, '1\n3\nn\n2', 'paste');
    await loaded;
    const expected = banner + pass('10', '4', '2.50') + 'n\n' + pass('1', '3', '0.33') + `n\n${F}`;
    await until(page, (t) => window.testShown() === t, 'the answers taken', expected)
      .catch(async () => problems.push('once come: ' + JSON.stringify(await screenText(page))));
    if ((await fieldValue(page)) !== '2')
      problems.push('the field holds ' + JSON.stringify(await fieldValue(page)));
    // Saved, each line typed ahead shows where the program took it; lines
    // pasted once it has come, as a console echoes them, all at once.
    await putIn(page, '5\n5\ny\n', 'paste');
    await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
    await page.keyboard.press('KeyK');
    await until(page, () => !window.fluidRunning(), 'the end');
    const saved = await savedText(page);
    const shown = await consoleTranscript(['10', '4', 'n', '1', '3', 'n', '25\n5\ny']);
    if (saved !== shown)
      problems.push('saved: ' + JSON.stringify(saved) + '\n  where a console shows ' + JSON.stringify(shown));
    await page.close();
    server.close();
    return problems;
  }],
  ['a strict Content-Security-Policy: the page says why fluid cannot run, and shows no field', async (browser) => {
    const problems = [];
    const server = await serve({headers: {'Content-Security-Policy': "default-src 'self'"}});
    const page = await open(browser, undefined, () => {}, server.url);
    await page.waitForFunction(() => document.readyState === 'complete');
    const shown = await page.evaluate(() => ['#help', '#transcript', '#no-script'].filter((s) => {
      const e = document.querySelector(s);
      return e && e.getClientRects().length > 0;
    }));
    if (shown.join(' ') !== '#no-script')
      problems.push('shown: ' + shown.join(' '));
    const text = await page.$eval('#no-script', (e) => e.textContent.replace(/\s+/g, ' '));
    if (!/JavaScript/.test(text) || !/Content-Security-Policy/.test(text))
      problems.push('the message: ' + JSON.stringify(text));
    if (await page.evaluate(() => document.activeElement && document.activeElement.nodeName === 'INPUT'))
      problems.push('a field has the focus');
    await page.close();
    server.close();
    return problems;
  }],
  ['in a sandboxed frame that allows no downloads, the dialogue can be copied, as a console shows it', async (browser) => {
    const problems = [];
    const server = await serve({frame: 'sandbox="allow-scripts"'});
    const page = await open(browser, undefined, () => {}, server.url.replace('fluid.html', 'lesson.html'));
    await until(page, () => document.querySelector('iframe').contentWindow !== null, 'the frame');
    const frame = page.frames().find((f) => f.url().endsWith('/fluid.html'));
    await until(frame, () => document.activeElement && document.activeElement.nodeName === 'INPUT',
                'the first field in the frame');
    const answers = ['10 4 n', '1 3 y'];
    for (const answer of answers) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
    await page.keyboard.press('KeyK');
    await until(frame, () => document.getElementById('copy') !== null, 'the end');
    const note = await frame.evaluate(() => document.getElementById('status').textContent);
    // (A frame without allow-same-origin has no storage either: should the
    // page first find that out after the end, it says so after the end's
    // words.)
    const endWords = 'fluid has ended. Start again Save the dialogue Copy the dialogue Should no file come (the ' +
                     'page that holds this one may allow no downloads), copy the dialogue, and paste it where your ' +
                     'work goes.';
    if (note !== endWords && note !== endWords + ' This browser keeps nothing for this page: a reload starts fluid afresh.')
      problems.push('in a frame, the end says ' + JSON.stringify(note));
    // A click of the mouse, where the button is on the screen.
    const at = await frame.evaluate(() => {
      const button = document.getElementById('copy');
      button.scrollIntoView({block: 'center'});
      const r = button.getBoundingClientRect();
      return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    const origin = await page.evaluate(() => {
      const f = document.querySelector('iframe');
      const r = f.getBoundingClientRect();
      return {x: r.x + f.clientLeft, y: r.y + f.clientTop};
    });
    await page.mouse.click(origin.x + at.x, origin.y + at.y);
    await until(frame, () => /Copied|may not copy/.test(document.getElementById('status').textContent), 'a word on the copy');
    const said = await frame.evaluate(() => document.getElementById('status').textContent);
    if (!/Copied\./.test(said))
      problems.push('the copy: ' + JSON.stringify(said));
    const copied = await fromClipboard(page);
    const shown = await consoleTranscript(answers);
    if (copied !== shown)
      problems.push('copied: ' + JSON.stringify(copied) + '\n  where a console shows ' + JSON.stringify(shown));
    await page.close();
    server.close();
    return problems;
  }],
  ['where the browser may not copy, Copy the dialogue says what to do instead, not "Copied."', async (browser) => {
    const problems = [];
    // Neither the clipboard's API nor the copy command copies; the one
    // throws, the other says so.
    for (const how of ['says so', 'throws']) {
      const page = await open(browser, undefined, (throws) => {
        Object.defineProperty(navigator, 'clipboard', {value: {writeText: () => Promise.reject(new Error('no'))}});
        document.execCommand = () => {
          if (throws)
            throw new Error('no');
          return false;
        };
      }, pageFile, how === 'throws');
      await until(page, () => document.activeElement && document.activeElement.nodeName === 'INPUT', 'the first field');
      await finish(page);
      await page.click('#copy');
      await until(page, () => /Copied|may not copy/.test(document.getElementById('status').textContent), 'a word on the copy')
        .catch(() => {});
      const said = await page.$eval('#status', (e) => e.textContent);
      if (said !== 'fluid has ended. Start again Save the dialogue Copy the dialogue This browser may not copy here: ' +
                  'select the dialogue above, copy it, and paste it where your work goes.')
        problems.push(`the copy command ${how}: the page says ${JSON.stringify(said)}`);
      if ((await page.evaluate(() => document.activeElement.id)) !== 'copy')
        problems.push(`the copy command ${how}: the focus is on ${await page.evaluate(() => document.activeElement.nodeName)}`);
      await page.close();
    }
    return problems;
  }],
  ['the saved dialogue is what a console shows, byte for byte', async (browser) => {
    const problems = [];
    // Answers on one line, blanks alone, an empty line, a refused word; a
    // run ended by Ctrl+D (null); and lines pasted at once (with line
    // breaks: a console echoes them all as they come, before the program
    // reads them).
    for (const answers of [['3 abc', '   ', '2', 'n', '7 2 n', '', '10', '4', 'y'], ['10', '4', 'n', null],
                           ['10\n4\nn', '1 1 y']]) {
      const page = await open(browser);
      for (const answer of answers) {
        if (answer === null) {
          await ctrl(page, 'KeyD');
        } else if (answer.includes('\n')) {
          await putIn(page, answer + '\n', 'paste');
          await until(page, (out) => window.testShown().includes(out) &&
                      document.activeElement.nodeName === 'INPUT', 'the paste taken', OUT);
        } else {
          await page.keyboard.type(answer);
          await page.keyboard.press('Enter');
        }
      }
      if (answers[answers.length - 1] !== null)
        await page.keyboard.press('KeyK');
      await until(page, () => !window.fluidRunning(), 'the end');
      const saved = await savedText(page);
      const shown = await consoleTranscript(answers);
      if (saved !== shown)
        problems.push('saved: ' + JSON.stringify(saved) + '\n  where a console shows ' + JSON.stringify(shown));
      await page.close();
    }
    return problems;
  }],
  ['a reload in the instant after Enter keeps the answer, and what is half typed', async (browser) => {
    const problems = [];
    const page = await open(browser);
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    await page.reload();  // at once
    const taken = banner + `${F}10\n${A}`;
    await until(page, (t) => window.testShown() === t && document.activeElement.nodeName === 'INPUT',
                'the answer again', taken)
      .catch(async () => problems.push('after a reload: ' + JSON.stringify(await screenText(page))));
    await page.keyboard.type('4');
    await page.reload();
    await until(page, (t) => window.testShown() === t && document.activeElement.nodeName === 'INPUT',
                'the dialogue again', taken)
      .catch(async () => problems.push('after a second reload: ' + JSON.stringify(await screenText(page))));
    if ((await fieldValue(page)) !== '4')
      problems.push('half typed, then reloaded: the field holds ' + JSON.stringify(await fieldValue(page)));
    await page.close();
    // A browser that says nothing of the page's being hidden as it goes
    // (MDN says that Safari long did not): pagehide alone keeps what is half typed.
    const quiet = await open(browser, undefined, () => {
      window.addEventListener('visibilitychange', (e) => e.stopImmediatePropagation(), true);
    });
    await until(quiet, () => performance.getEntriesByName('fluid-ready').length > 0, 'the first prompt');
    await quiet.keyboard.type('12');
    await quiet.reload();
    await until(quiet, () => performance.getEntriesByName('fluid-ready').length > 0, 'the first prompt again');
    if ((await fieldValue(quiet)) !== '12')
      problems.push('with no visibilitychange, half typed, then reloaded: the field holds ' +
                    JSON.stringify(await fieldValue(quiet)));
    await quiet.close();
    return problems;
  }],
  ['what is half typed at the first question comes back after a reload; what is typed while a reload loads wins',
   async (browser) => {
    const problems = [];
    const server = await serve({before: '</script>', pause: 1500});
    const page = await newPage(browser);
    const ready = (what) => until(page, () => typeof window.fluidRunning === 'function' &&
                                  performance.getEntriesByName('fluid-ready').length > 0, what);
    await page.goto(server.url);
    await ready('the first prompt');
    await page.keyboard.type('12');
    await page.reload();
    await ready('the first prompt again');
    if ((await fieldValue(page)) !== '12')
      problems.push('half typed, then reloaded: the field holds ' + JSON.stringify(await fieldValue(page)));
    // Reloaded again, and typed at before the program has come.
    const loading = page.reload();
    await until(page, () => typeof window.fluidRunning !== 'function' &&
                document.activeElement && document.activeElement.nodeName === 'INPUT', 'the first screen');
    await page.keyboard.type('7');
    await loading;
    await ready('the program');
    if ((await fieldValue(page)) !== '7')
      problems.push('typed while it reloaded: the field holds ' + JSON.stringify(await fieldValue(page)));
    await page.close();
    server.close();
    return problems;
  }],
  ['an Enter that ends an input method\'s composition sends nothing; the Enter after it does; ' +
   'Up while composing is the input method\'s', async (browser) => {
    const problems = [];
    // Chromium's order: the Enter's keydown while composing, then a line
    // break put in once it has ended; Safari's: the composition ends, then
    // the Enter comes as key code 229. Each time the composed text then
    // stands in the field.
    const orders = {
      'Chromium': ['compositionstart', ['keydown', true, 13], 'beforeinput', 'compositionend'],
      'Safari': ['compositionstart', 'compositionend', ['keydown', false, 229], 'beforeinput'],
    };
    for (const [order, events] of Object.entries(orders)) {
      const page = await open(browser);
      await page.evaluate((events) => {
        const field = document.activeElement;
        for (const e of events) {
          if (e === 'beforeinput') {
            field.dispatchEvent(new InputEvent('beforeinput',
                {inputType: 'insertLineBreak', cancelable: true, bubbles: true}));
          } else if (Array.isArray(e)) {
            const key = new KeyboardEvent('keydown',
                {key: 'Enter', isComposing: e[1], cancelable: true, bubbles: true});
            Object.defineProperty(key, 'keyCode', {value: e[2]});
            field.dispatchEvent(key);
          } else {
            field.dispatchEvent(new CompositionEvent(e, {data: 'ni', bubbles: true}));
          }
        }
        field.value = 'ni';  // the composition's text, committed
      }, events);
      await new Promise((r) => setTimeout(r, 100));
      if ((await screenText(page)) !== banner + F)
        problems.push(`${order}: the composition's Enter sent: ` + JSON.stringify(await screenText(page)));
      await page.keyboard.press('Enter');
      const refused = banner + `${F}ni\nfluid: not a number: ni\n${F}`;
      await until(page, (t) => window.testShown() === t, 'the answer, once', refused)
        .catch(async () => problems.push(`${order}: then Enter: ` + JSON.stringify(await screenText(page))));
      // Up and Down while composing choose among the input method's words:
      // the field keeps what is composed.
      const composed = await page.evaluate(() => {
        const field = document.activeElement;
        field.value = 'n';
        field.dispatchEvent(new CompositionEvent('compositionstart', {data: 'n', bubbles: true}));
        field.dispatchEvent(new KeyboardEvent('keydown',
            {key: 'ArrowUp', isComposing: true, cancelable: true, bubbles: true}));
        field.dispatchEvent(new CompositionEvent('compositionend', {data: 'n', bubbles: true}));
        return field.value;
      });
      if (composed !== 'n')
        problems.push(`${order}: Up while composing gives the field ${JSON.stringify(composed)}`);
      await page.close();
    }
    return problems;
  }],
  ['a first screen other than what the program writes gives way to what it wrote', async (browser) => {
    const problems = [];
    // What is changed in the page's first screen: a line of the banner, or
    // more at the end of the question than the program writes.
    const edits = [['>Orrisfield school<', '>Elsewhere school<'],
                   ['>input f = </span>', '>input f = (f) </span>']];
    for (const [from, to] of edits) {
      const other = path.join(os.tmpdir(), `fluid-other-${process.pid}.html`);
      fs.writeFileSync(other, fs.readFileSync(pageFile, 'utf8').replace(from, to));
      const page = await open(browser, undefined, null, other);
      if ((await screenText(page)) !== banner + F)
        problems.push(`${to}: shown: ` + JSON.stringify(await screenText(page)));
      // As the browser renders it, not only as the page reads its lines.
      const rendered = await page.$eval('#transcript', (e) => e.innerText);
      if (rendered !== banner + F)
        problems.push(`${to}: the text that shows: ` + JSON.stringify(rendered));
      const name = await focusedName(page);
      if (name === null || !/Orrisfield school input f =\s*$/.test(name.replace(/\s+/g, ' ')))
        problems.push(`${to}: the field is named ` + JSON.stringify(name));
      await page.keyboard.type('10 4 y');
      await page.keyboard.press('Enter');
      await until(page, (t) => window.testShown() === t, 'the result', banner + pass('10', '4', '2.50') + 'y\n')
        .catch(async () => problems.push(`${to}: then: ` + JSON.stringify(await screenText(page))));
      await page.close();
      fs.rmSync(other);
    }
    return problems;
  }],
  ['typing, and Enter, with the focus on the page\'s text go to the field that waits', async (browser) => {
    const problems = [];
    const ways = {
      'a click on the text': (page) => page.mouse.click(30, 20),
      'Tab': (page) => page.keyboard.press('Tab'),
    };
    for (const [how, leave] of Object.entries(ways)) {
      const page = await open(browser);
      await leave(page);
      if (await page.evaluate(() => document.activeElement.nodeName === 'INPUT'))
        problems.push(`${how}: the focus stayed in the field`);
      await page.keyboard.type('10');
      await leave(page);  // and Enter there, too, sends the field's line
      await page.keyboard.press('Enter');
      await page.keyboard.type('4');
      await until(page, (t) => window.testShown() === t, 'the second answer', banner + `${F}10\n${A}`)
        .catch(async () => problems.push(`${how}: ${JSON.stringify(await screenText(page))}`));
      if ((await fieldValue(page)) !== '4')
        problems.push(`${how}: the field holds ${JSON.stringify(await fieldValue(page))}`);
      if (!(await page.evaluate(() => document.activeElement.nodeName === 'INPUT')))
        problems.push(`${how}: the focus did not go to the field`);
      await page.close();
    }
    return problems;
  }],
  ['a reload gives the dialogue as it was, waiting where it waited; Start again forgets it', async (browser) => {
    const problems = [];
    const page = await open(browser);
    await page.keyboard.type('2,5\t4\tn');
    await page.keyboard.press('Enter');
    await page.keyboard.type('10 4 n');
    await page.keyboard.press('Enter');
    await page.keyboard.type('9');
    await page.keyboard.press('Enter');
    const before = banner + `${F}2,5\t4\tn\nfluid: not a number: 2,5\n` + pass('10', '4', '2.50') + `n\n${F}9\n${A}`;
    await until(page, (t) => window.testShown() === t, 'the dialogue', before);
    await new Promise((r) => setTimeout(r, 100));
    await page.reload();
    await until(page, (t) => window.testShown() === t && document.activeElement.nodeName === 'INPUT',
                'the dialogue again', before)
      .catch(async () => problems.push('after a reload: ' + JSON.stringify(await screenText(page))));
    await page.keyboard.press('ArrowUp');
    if ((await fieldValue(page)) !== '9')
      problems.push('Up after a reload gives ' + JSON.stringify(await fieldValue(page)));
    await page.keyboard.press('ArrowDown');
    await page.keyboard.type('3 y');
    await page.keyboard.press('Enter');
    await page.keyboard.press('KeyK');
    await until(page, () => !window.fluidRunning(), 'the end');
    // Ended, then reloaded: ended as it was.
    await new Promise((r) => setTimeout(r, 100));
    await page.reload();
    await until(page, () => !window.fluidRunning() && document.activeElement.id === 'start-again', 'the end again')
      .catch(async () => problems.push('a reload after the end: ' + JSON.stringify(await screenText(page))));
    const saved = await savedText(page);
    const dialogue = await consoleTranscript(['2,5\t4\tn', '10 4 n', '9', '3 y']);
    if (saved !== dialogue)
      problems.push('saved: ' + JSON.stringify(saved) + '\n  where a console shows ' + JSON.stringify(dialogue));
    if ((await page.$eval('#save', (a) => a.download)) !== 'fluid.txt')
      problems.push('the saved file is not named fluid.txt');
    await page.click('#copy');
    await until(page, () => /Copied|may not copy/.test(document.getElementById('status').textContent), 'a word on the copy')
      .catch(() => {});
    const copied = await fromClipboard(page);
    if (!/Copied\./.test(await page.$eval('#status', (e) => e.textContent)) || copied !== dialogue)
      problems.push('Copy the dialogue: ' + JSON.stringify(copied) + ', ' +
                    JSON.stringify(await page.$eval('#status', (e) => e.textContent)));
    await page.focus('#start-again');
    const end = await page.$eval('#status', (e) => e.textContent);
    if (end !== 'fluid has ended. Start again Save the dialogue Copy the dialogue Copied.')
      problems.push('at the end the page says ' + JSON.stringify(end));
    const messages = await page.$$eval('#transcript .error', (es) => es.map((e) => e.textContent));
    if (messages.join('|') !== 'fluid: not a number: 2,5')
      problems.push('shown as messages: ' + JSON.stringify(messages));
    await page.keyboard.press('Enter');  // Start again
    await until(page, (t) => window.testShown() === t, 'a fresh start', banner + F);
    const left = await page.evaluate(() => document.getElementById('status').textContent +
                                     document.getElementById('problem').textContent);
    if (left !== '')
      problems.push('after Start again the page still says ' + JSON.stringify(left));
    await page.reload();
    await until(page, (t) => window.testShown() === t && document.activeElement.nodeName === 'INPUT',
                'a fresh start after a reload', banner + F)
      .catch(async () => problems.push('Start again, then a reload: ' + JSON.stringify(await screenText(page))));
    await page.close();
    return problems;
  }],
  ['a reload after 160 lines gives them all again; Start again forgets them all', async (browser) => {
    const problems = [];
    const page = await open(browser);
    await putIn(page, lesson(60), 'paste');
    await until(page, (out) => window.testShown().split(out).length === 61 &&
                document.activeElement.nodeName === 'INPUT', 'the lesson', OUT);
    await page.keyboard.type('7 2 n');
    await page.keyboard.press('Enter');
    await until(page, (out) => window.testShown().split(out).length === 62, 'the pass after it', OUT);
    await new Promise((r) => setTimeout(r, 100));
    const before = await screenText(page);
    await page.reload();
    await until(page, (t) => window.testShown() === t && document.activeElement.nodeName === 'INPUT',
                'the dialogue again', before)
      .catch(async () => problems.push('after a reload: ' + JSON.stringify((await screenText(page)).slice(-300))));
    // Start again forgets every block of it.
    await finish(page);
    await page.keyboard.press('Enter');  // Start again
    await until(page, (t) => window.fluidRunning() && window.testShown() === t, 'a fresh start', banner + F);
    await new Promise((r) => setTimeout(r, 100));
    const left = await page.evaluate(() => Object.keys(sessionStorage).filter(
        (key) => key.startsWith('fluid-answers-') && sessionStorage.getItem(key) !== '[]'));
    if (left.length > 0)
      problems.push('after Start again, storage still holds ' + left.join(' '));
    await page.close();
    return problems;
  }],
  ['a line typed while a reload gives the lesson again is saved after it, where the program took it', async (browser) => {
    const problems = [];
    // The page's turns between the program's slices made slower, so that
    // the lesson's replay after the reload lasts long enough to type in.
    const page = await open(browser, undefined, () => {
      const later = window.setTimeout;
      window.setTimeout = (f, ms, ...a) => later(f, ms === 0 ? 50 : ms, ...a);
    });
    await until(page, () => document.activeElement && document.activeElement.nodeName === 'INPUT', 'the first field');
    await putIn(page, '1 3 n\n'.repeat(2000), 'paste');
    await until(page, () => JSON.parse(sessionStorage.getItem('fluid-answers') || '{}').count === 2000 &&
                performance.getEntriesByName('fluid-ready').length > 0, 'the lesson kept');
    await page.reload();
    await until(page, () => typeof window.fluidRunning === 'function', 'the program');
    await page.keyboard.type('7');
    await page.keyboard.press('Enter');
    if (await page.evaluate(() => performance.getEntriesByName('fluid-ready').length > 0))
      problems.push('the replay was over before the line was typed: the check shows nothing');
    await until(page, (out, a) => window.testShown().split(out).length === 2001 &&
                window.testShown().endsWith(`7\n${a}`), 'the line taken', OUT, A);
    await page.keyboard.type('1 y');
    await page.keyboard.press('Enter');
    await page.keyboard.press('KeyK');
    await until(page, () => !window.fluidRunning(), 'the end');
    const saved = await savedText(page);
    // (Each line replayed shows whole at the question that took it.)
    const tail = `${F}1 3 n\n${A}${OUT}0.33\n${question}${F}7\n${A}1 y\n${OUT}7.00\n${question}`;
    if (!saved.endsWith(tail) || saved.split(OUT).length !== 2002)
      problems.push('saved, the end: ' + JSON.stringify(saved.slice(-300)));
    await page.close();
    return problems;
  }],
  ['on a phone a swipe at the key wait scrolls and does not end fluid; a tap does', chromiumOnly(
    "WebDriver BiDi's touch actions fail in headless Firefox", async (browser) => {
    const problems = [];
    const page = await open(browser, {width: 360, height: 640, isMobile: true, hasTouch: true});
    await putIn(page, '1 3 n\n'.repeat(40) + '10 4 y\n', 'paste');
    await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
    await page.touchscreen.touchStart(180, 500);
    for (let y = 480; y >= 200; y -= 20)
      await page.touchscreen.touchMove(180, y);
    await page.touchscreen.touchEnd();
    await new Promise((r) => setTimeout(r, 300));
    if (!(await page.evaluate(() => window.fluidRunning())))
      problems.push('a swipe ended fluid');
    // A tap while the page still glides stops it, as it should, and is no
    // click: the tap comes once it is still.
    await until(page, async () => {
      const y = window.scrollY;
      await new Promise((r) => setTimeout(r, 200));
      return window.scrollY === y;
    }, 'the page to stand still');
    await page.touchscreen.tap(180, 300);
    await until(page, () => !window.fluidRunning(), 'the end').catch(() => problems.push('a tap did not end fluid'));
    await page.close();
    return problems;
  })],
  ['in forced colours the focus ring has at least 3:1 against the page, light and dark', async (browser) => {
    const problems = [];
    for (const scheme of ['light', 'dark']) {
      // Chromium emulates forced colours page by page; Firefox forces them
      // by its preferences, in a browser of their own.
      let forced = browser;
      let profile = null;
      if (firefox) {
        profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fluid-firefox-forced-'));
        forced = await launch(profile, {'browser.display.document_color_use': 2,
                                        'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1});
      }
      const page = await open(forced);
      if (!firefox)
        await (await page.createCDPSession()).send('Emulation.setEmulatedMedia', {
          features: [{name: 'forced-colors', value: 'active'}, {name: 'prefers-color-scheme', value: scheme}]});
      if (!(await page.evaluate(() => matchMedia('(forced-colors: active)').matches)))
        problems.push(`${scheme}: the colours are not forced`);
      const [ring, paper] = await page.evaluate(() => [getComputedStyle(document.activeElement).outlineColor,
                                                       getComputedStyle(document.body).backgroundColor]);
      if (contrast(ring, paper) < 3)
        problems.push(`${scheme}: the ring ${ring} on ${paper}: ${contrast(ring, paper).toFixed(2)}:1`);
      await page.close();
      if (firefox) {
        await forced.close();
        removeProfile(profile);
      }
    }
    return problems;
  }],
  ['what is pasted reaches the program as the bytes a console passes it', async (browser) => {
    const problems = [];
    for (const text of sameAsConsole) {
      const page = await open(browser);
      await putIn(page, text, 'paste');
      const lines = text.split(/\r\n|\r|\n/).slice(0, -1);
      const chosen = /(^|\s)y\S*\s*$/.test(lines[lines.length - 1]);
      if (chosen) {
        await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait')
          .catch(() => {});
        await page.keyboard.press('KeyK');
      } else {
        await until(page, (n) => document.querySelectorAll('#transcript .echo').length >= n, 'the lines', 1);
        await page.focus('#transcript input');
        await ctrl(page, 'KeyD');
      }
      await until(page, () => !window.fluidRunning(), 'the end').catch(() => {});
      const shown = await page.evaluate(() => window.testWritten());
      // The console's input: each line as the page sends it, ended by LF.
      const expected = consoleOutput(Buffer.from(lines.map((l) => l + '\n').join(''), 'utf8'));
      if (shown !== expected)
        problems.push(`${JSON.stringify(text)}: the page's program wrote\n${JSON.stringify(shown)}\n--- the console's:\n${JSON.stringify(expected)}`);
      await page.close();
    }
    return problems;
  }],
  ['after 250 empty lines the field is still named by the question asked last', async (browser) => {
    const page = await open(browser);
    await page.keyboard.type('10 4 n');
    await page.keyboard.press('Enter');
    await putIn(page, '\n'.repeat(250), 'paste');
    await until(page, () => window.testShown().split('\n').length >= 255 &&
                document.activeElement.nodeName === 'INPUT', 'the empty lines');
    const name = await focusedName(page);
    await page.close();
    return name !== null && name.trim() === F.trim() ? [] : [`the field is named ${JSON.stringify(name)}`];
  }],
  [`one offline file of at most ${kMaxBytes / 1024} KB`, async () => {
    if (mutant)
      return {skipped: 'the page holds every mutant'};
    const size = fs.statSync(pageFile).size;
    return size <= kMaxBytes ? [] : [`${size} bytes`];
  }],
  ['each field is named by what the program wrote since it last waited, once, in order', async (browser) => {
    const page = await open(browser);
    const problems = [];
    // Each answer, and the question its field must end with.
    const steps = [[F, ''], [F, '10'], [A, ''], [A, '4'], [texts.exitQuestion, 'n'], [F, 'abc'], [F, '1 3'],
                   [texts.exitQuestion, 'y']];
    const names = [];
    for (const [prompt, answer] of steps) {
      await until(page, () => document.activeElement.nodeName === 'INPUT' &&
                  document.activeElement !== window.answered &&
                  (document.activeElement.hasAttribute('aria-labelledby') ||
                   document.activeElement.hasAttribute('aria-label')), 'the field of ' + prompt)
        .catch(() => {});
      const name = await focusedName(page);
      names.push(name);
      const last = prompt.split('\n').pop().trim();
      if (name === null || !name.trim().endsWith(last))
        problems.push(`at ${JSON.stringify(last)} the field is named ${JSON.stringify(name)}`);
      await page.evaluate(() => { window.answered = document.activeElement; });
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
      // The field answered keeps its name: nothing in it is said again.
      const after = await page.evaluate(() => window.answered.isConnected ? window.answered : null);
      if (after) {
        const again = await accessibleName(page, await page.evaluateHandle(() => window.answered));
        if (again !== null && again !== name)
          problems.push(`answered, the field named ${JSON.stringify(name)} is named ${JSON.stringify(again)}`);
      }
    }
    await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
    const heard = names.join(' | ') + ' | ' + (await page.evaluate(() => window.fluidHeard)).join(' | ');
    const count = (text) => heard.split(text).length - 1;
    for (const [text, times] of [['Orrisfield school', 1], [`${OUT}2.50`, 1], [`${OUT}0.33`, 1],
                                 [resultLine, 2], [exitQuestion, 2], [F.trim(), 4], [A.trim(), 2],
                                 ['fluid: not a number: abc', 1], ['Press a key to end fluid.', 1]])
      if (count(text) !== times)
        problems.push(`${JSON.stringify(text)} heard ${count(text)} times, not ${times}`);
    if (!/Orrisfield school.*input f =/.test(names[0] || ''))
      problems.push('the banner is not heard before the first question');
    if ((names[1] || '').trim() !== F.trim() || (names[3] || '').trim() !== A.trim())
      problems.push('after a blank line the field is not named by the question asked last');
    if (/(^|\D)(10|4)(\D|$)/.test(names.join(' ')))
      problems.push('an answer typed is said again');
    if (problems.length > 0)
      problems.push('heard: ' + JSON.stringify(heard));
    await page.close();
    return problems;
  }],
  ['keyboard only: Tab leaves the field, Shift+Tab comes back, the end focuses Start again', async (browser) => {
    const page = await open(browser);
    const problems = [];
    const onField = () => page.evaluate(() => document.activeElement.nodeName === 'INPUT');
    // Headless Firefox gives Tab past the page's last control to its own
    // toolbar, and the window's focus with it, which puppeteer cannot give
    // back (a button then takes no Enter): there Tab is tested by typing
    // after it, in a check of its own.
    if (!firefox) {
      await page.keyboard.press('Tab');
      if (await onField())
        problems.push('Tab stays in the field');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      if (!(await onField()))
        problems.push('Shift+Tab does not come back to the field');
    }
    await finish(page);
    if ((await page.evaluate(() => document.activeElement.id)) !== 'start-again')
      problems.push('the end leaves the focus elsewhere than on Start again');
    if ((await page.title()) !== 'fluid (ended)')
      problems.push('title at the end: ' + await page.title());
    await page.keyboard.press('Enter');
    await until(page, (start) => window.fluidRunning() && window.testShown() === start &&
                document.activeElement.nodeName === 'INPUT', 'a fresh start', banner + F)
      .catch(() => problems.push('Enter on Start again does not start afresh'));
    if ((await page.title()) !== 'fluid')
      problems.push('title after starting again: ' + await page.title());
    await page.close();
    return problems;
  }],
  ['keyboard only: PageUp, PageDown, Ctrl+Home and Ctrl+End in the field read back, typing comes back; ' +
   'Shift+Tab reaches the dialogue', async (browser) => {
    const page = await open(browser, {width: 820, height: 400});
    const problems = [];
    await putIn(page, lesson(20), 'paste');
    await until(page, (out) => window.testShown().split(out).length === 21 &&
                document.activeElement.nodeName === 'INPUT', 'the lesson', OUT);
    const scrolled = () => page.evaluate(() => window.scrollY);
    const onField = () => page.evaluate(() => document.activeElement.nodeName === 'INPUT');
    const fieldInView = () => page.evaluate(() => {
      const r = document.activeElement.getBoundingClientRect();
      return r.top >= 0 && r.bottom <= window.innerHeight;
    });
    const bottom = await scrolled();
    // PageUp and PageDown move by a screen, less a line or two kept in view
    // (an eighth of it, as browsers do on the page's text).
    const screenful = 0.875 * 400;
    await page.keyboard.press('PageUp');
    await new Promise((r) => setTimeout(r, 100));
    if (Math.abs(bottom - await scrolled() - screenful) > 2)
      problems.push(`PageUp in the field scrolls from ${bottom} to ${await scrolled()}, not by ${screenful}`);
    await ctrl(page, 'Home');
    await new Promise((r) => setTimeout(r, 100));
    if ((await scrolled()) !== 0)
      problems.push(`Ctrl+Home in the field scrolls to ${await scrolled()}, not the top`);
    if (!(await onField()))
      problems.push('the keys took the focus from the field');
    await page.keyboard.press('PageDown');
    await new Promise((r) => setTimeout(r, 100));
    if (Math.abs(await scrolled() - screenful) > 2)
      problems.push(`PageDown in the field scrolls from the top to ${await scrolled()}, not ${screenful}`);
    await ctrl(page, 'End');
    await new Promise((r) => setTimeout(r, 100));
    if (Math.abs((await scrolled()) - bottom) > 1)
      problems.push(`Ctrl+End in the field scrolls to ${await scrolled()}, not the end (${bottom})`);
    await ctrl(page, 'Home');
    // With other modifiers, and Home and End alone, the keys are the
    // browser's own (selection, the caret, tabs); the page takes none.
    const taken = await page.evaluate(() => {
      const field = document.activeElement;
      const keys = [['PageUp', {shiftKey: true}], ['PageUp', {altKey: true}], ['PageDown', {metaKey: true}],
                    ['PageUp', {ctrlKey: true}], ['Home', {}], ['End', {shiftKey: true, ctrlKey: true}],
                    ['Home', {ctrlKey: true, altKey: true}]];
      return keys.filter(([key, mods]) => !field.dispatchEvent(
          new KeyboardEvent('keydown', Object.assign({key, bubbles: true, cancelable: true}, mods))))
        .map(([key, mods]) => Object.keys(mods).join('+') + ' ' + key);
    });
    if (taken.length > 0)
      problems.push('the page takes ' + taken.join(', '));
    await page.keyboard.type('7');
    await new Promise((r) => setTimeout(r, 100));
    if (!(await fieldInView()))
      problems.push('typing after reading back does not bring the field into view');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    if ((await page.evaluate(() => document.activeElement.id)) !== 'transcript')
      problems.push('Shift+Tab from the field reaches ' + await page.evaluate(() => document.activeElement.id));
    await page.keyboard.type('2');
    if (!(await onField()) || (await fieldValue(page)) !== '72')
      problems.push('typing on the dialogue gives the field ' + JSON.stringify(await fieldValue(page)));
    await page.close();
    return problems;
  }],
  ['the field that waits stays in view when the view changes size (a phone turned, a keyboard shown)', async (browser) => {
    const problems = [];
    const phone = (width, height) => ({width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2});
    const page = await open(browser, phone(390, 844));
    await putIn(page, lesson(30), 'paste');
    await until(page, (out) => window.testShown().split(out).length === 31 &&
                document.activeElement.nodeName === 'INPUT', 'the lesson', OUT);
    await page.keyboard.type('12');
    for (const to of [phone(844, 390), phone(844, 200), phone(390, 844), phone(390, 400)]) {
      await page.setViewport(to);
      await new Promise((r) => setTimeout(r, 300));
      const box = await page.evaluate(() => {
        const r = document.activeElement.getBoundingClientRect();
        const view = window.visualViewport || {offsetTop: 0, height: window.innerHeight};
        return {top: r.top, bottom: r.bottom, viewTop: view.offsetTop, viewBottom: view.offsetTop + view.height};
      });
      if (box.top < box.viewTop || box.bottom > box.viewBottom + 1)
        problems.push(`at ${to.width} x ${to.height}, the field is at ${box.top} to ${box.bottom}, ` +
                      `the view ${box.viewTop} to ${box.viewBottom}`);
    }
    // Zoomed in with two fingers, which changes the visual view alone (in
    // Chromium, whose protocol can set the page's scale).
    if (!firefox) {
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setPageScaleFactor', {pageScaleFactor: 3});
      await new Promise((r) => setTimeout(r, 300));
      const box = await page.evaluate(() => {
        const r = document.activeElement.getBoundingClientRect();
        return {top: r.top, bottom: r.bottom, viewTop: visualViewport.offsetTop,
                viewBottom: visualViewport.offsetTop + visualViewport.height, scale: visualViewport.scale};
      });
      // (Zoomed, the view's edge is off by a pixel or so.)
      if (box.scale !== 3 || box.top < box.viewTop - 2 || box.bottom > box.viewBottom + 2)
        problems.push(`zoomed in ${box.scale} times, the field is at ${box.top} to ${box.bottom}, ` +
                      `the view ${box.viewTop} to ${box.viewBottom}`);
      await cdp.send('Emulation.setPageScaleFactor', {pageScaleFactor: 1});
    }
    if ((await fieldValue(page)) !== '12')
      problems.push('the field holds ' + JSON.stringify(await fieldValue(page)));
    // Reading back, the focus on the dialogue, a change of size leaves the
    // page where it was read.
    await page.evaluate(() => {
      document.getElementById('transcript').focus();
      window.scrollTo(0, 0);
    });
    await page.setViewport(phone(844, 390));
    await new Promise((r) => setTimeout(r, 300));
    if ((await page.evaluate(() => window.scrollY)) !== 0)
      problems.push('reading back, a turn scrolls to ' + await page.evaluate(() => window.scrollY));
    await page.close();
    return problems;
  }],
  ['Up recalls the lines of this run, and nothing after Start again', async (browser) => {
    const page = await open(browser);
    const problems = [];
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowUp');
    if ((await fieldValue(page)) !== '10')
      problems.push('Up at the second prompt gives ' + JSON.stringify(await fieldValue(page)));
    await page.keyboard.press('ArrowDown');
    if ((await fieldValue(page)) !== '')
      problems.push('Down gives ' + JSON.stringify(await fieldValue(page)));
    await page.keyboard.type('4');
    await page.keyboard.press('Enter');
    await page.keyboard.type('n');
    await page.keyboard.press('Enter');
    // With 10, 4 and n sent: keys (U Up, D Down, else typed), and what the
    // field then holds. Up stops at the first line, Down at what was being
    // typed, and neither, stopped, takes back an edit.
    const rows = [
      ['dUUUU', '10'],
      ['dUDDD', 'd'],
      ['UUUxU', '10x'],
      ['UxDU', 'n'],
      ['UUUDDDD', ''],
    ];
    for (const [keys, field] of rows) {
      for (const key of keys) {
        if (key === 'U' || key === 'D')
          await page.keyboard.press(key === 'U' ? 'ArrowUp' : 'ArrowDown');
        else
          await page.keyboard.type(key);
      }
      if ((await fieldValue(page)) !== field)
        problems.push(`${keys}: the field holds ${JSON.stringify(await fieldValue(page))}, not ${JSON.stringify(field)}`);
      for (let i = 0; i < 4; ++i)
        await page.keyboard.press('ArrowDown');
      await page.$eval('#transcript input:not([disabled])', (f) => { f.value = ''; });
    }
    await page.keyboard.type('1 1 y');
    await page.keyboard.press('Enter');
    await page.keyboard.press('KeyK');
    await until(page, () => !window.fluidRunning(), 'the end');
    await page.keyboard.press('Enter');  // Start again
    await until(page, () => document.activeElement.nodeName === 'INPUT', 'a fresh field');
    await page.keyboard.press('ArrowUp');
    if ((await fieldValue(page)) !== '')
      problems.push('Up after Start again recalls ' + JSON.stringify(await fieldValue(page)));
    await page.close();
    return problems;
  }],
  ['a line is sent by Enter\'s keydown alone, a paste event alone, or an on-screen keyboard\'s line break, ' +
   'as browsers send each with no text put in', async (browser) => {
    const problems = [];
    // puppeteer's Enter and Ctrl+V also put text in (a beforeinput of "\r",
    // of the pasted text), which a field takes as lines too: here each
    // event comes alone, as from a real keyboard, clipboard or phone.
    // (Firefox makes a paste event's clipboardData only for a real paste.)
    for (const what of ['keydown Enter', ...(firefox ? [] : ['paste']), 'insertLineBreak', 'insertParagraph']) {
      const page = await open(browser);
      // (An on-screen keyboard's text comes with no key pressed before it.)
      if (what.startsWith('insert'))
        await page.evaluate(() => { document.activeElement.value = '10'; });
      else
        await page.keyboard.type('10');
      await page.evaluate((what) => {
        let event;
        if (what === 'keydown Enter') {
          event = new KeyboardEvent('keydown', {key: 'Enter', cancelable: true, bubbles: true});
        } else if (what === 'paste') {
          const data = new DataTransfer();
          data.setData('text/plain', '\n');
          event = new ClipboardEvent('paste', {clipboardData: data, cancelable: true, bubbles: true});
        } else {
          event = new InputEvent('beforeinput', {inputType: what, cancelable: true, bubbles: true});
        }
        document.activeElement.dispatchEvent(event);
      }, what);
      await until(page, (t) => window.testShown() === t, 'the answer sent', banner + `${F}10\n${A}`)
        .catch(async () => problems.push(`${what}: ${JSON.stringify(await screenText(page))}`));
      await page.close();
    }
    return problems;
  }],
  ['the key wait is not ended by Tab, a modifier alone, or a key of an input method\'s composition', async (browser) => {
    const page = await open(browser);
    const problems = [];
    await page.keyboard.type('1 1 y');
    await page.keyboard.press('Enter');
    await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
    for (const key of ['Shift', 'Control', 'Alt', 'Meta'])
      await page.keyboard.press(key);
    // Tab as an event (headless Firefox would give the real key to its toolbar).
    await page.evaluate(() => {
      const key = (init) => document.activeElement.dispatchEvent(
          new KeyboardEvent('keydown', Object.assign({bubbles: true, cancelable: true}, init)));
      key({key: 'Tab'});
      document.dispatchEvent(new CompositionEvent('compositionstart', {data: 'n'}));
      key({key: 'n', isComposing: true});
      document.dispatchEvent(new CompositionEvent('compositionend', {data: 'n'}));
    });
    await new Promise((r) => setTimeout(r, 100));
    if (!(await page.evaluate(() => window.fluidRunning())))
      problems.push('ended by Tab, a modifier or a key composing');
    await page.keyboard.press('KeyK');
    await until(page, () => !window.fluidRunning(), 'the end by a key')
      .catch(() => problems.push('a key then does not end it'));
    await page.close();
    return problems;
  }],
  ['each field is a field of its own kind: no spelling, capitals or corrections, Enter to send', async (browser) => {
    const page = await open(browser);
    const problems = [];
    const kind = () => page.evaluate(() => ['autocomplete', 'spellcheck', 'autocapitalize', 'autocorrect',
                                             'enterkeyhint'].map((a) => document.activeElement.getAttribute(a)).join(' '));
    const first = await kind();
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    await until(page, (t) => window.testShown() === t, 'the second field', banner + `${F}10\n${A}`);
    for (const [which, got] of [['first', first], ['second', await kind()]])
      if (got !== 'off false none off send')
        problems.push(`the ${which} field: ${got}`);
    await page.close();
    return problems;
  }],
  ['a paste with the caret inside typed text; Up, then Down, gives back what was typed', async (browser) => {
    const page = await open(browser);
    const problems = [];
    await page.keyboard.type('1234');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await putIn(page, '5\n6', 'paste');
    await until(page, (t) => window.testShown() === t, 'the line up to the paste\'s line break', banner + `${F}125\n${A}`)
      .catch(async () => problems.push('pasted inside: ' + JSON.stringify(await screenText(page))));
    if ((await fieldValue(page)) !== '634')
      problems.push('pasted inside, the field holds ' + JSON.stringify(await fieldValue(page)));
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowDown');
    if ((await fieldValue(page)) !== '634')
      problems.push('Up, then Down, gives ' + JSON.stringify(await fieldValue(page)));
    await page.close();
    return problems;
  }],
  ['a paste of 400 blank lines, and the dialogue goes on', async (browser) => {
    const page = await open(browser);
    const problems = [];
    await putIn(page, '\n'.repeat(400) + '10 4 y\n', 'paste');
    await until(page, (end) => window.testShown().endsWith(end), 'the result', `${OUT}2.50\n` + question + 'y\n')
      .catch(async () => problems.push('after it: ' + JSON.stringify((await screenText(page)).slice(-200))));
    await page.close();
    return problems;
  }],
  ['a reload after exactly 100 lines, and after Ctrl+D; with storage refused, the page says so once, and Start again ' +
   'still starts', async (browser) => {
    const problems = [];
    const page = await open(browser);
    await putIn(page, '1 1 n\n'.repeat(99) + '7\n', 'paste');  // lines 1 to 100: one block whole
    await until(page, (out, end) => window.testShown().split(out).length === 100 &&
                window.testShown().endsWith(end), 'the lines', OUT, `7\n${A}`);
    await new Promise((r) => setTimeout(r, 100));
    const before = await screenText(page);
    await page.reload();
    await until(page, (t) => window.testShown() === t && document.activeElement.nodeName === 'INPUT',
                'the 100 lines again', before)
      .catch(async () => problems.push('after 100 lines: ' + JSON.stringify((await screenText(page)).slice(-200))));
    await ctrl(page, 'KeyD');
    await until(page, () => !window.fluidRunning(), 'the end of the input');
    const ended = await screenText(page);
    await page.reload();
    await until(page, (t) => !window.fluidRunning() && window.testShown() === t, 'the end again', ended)
      .catch(async () => problems.push('after Ctrl+D: ' + JSON.stringify((await screenText(page)).slice(-200))));
    await page.close();
    // A browser that refuses the page its storage.
    const refuseStorage = () => {
      Object.defineProperty(window, 'sessionStorage', {get() { throw new DOMException('refused', 'SecurityError'); }});
    };
    const refused = await open(browser, undefined, refuseStorage);
    await until(refused, () => document.activeElement && document.activeElement.nodeName === 'INPUT', 'the first field');
    const notice = 'This browser keeps nothing for this page: a reload starts fluid afresh.';
    for (const [n, answer] of ['10 4 n', '1 2 n'].entries()) {
      await refused.keyboard.type(answer);
      await refused.keyboard.press('Enter');
      await until(refused, (out, passes) => window.testShown().split(out).length === passes + 1,
                  'the pass', OUT, n + 1);
      await new Promise((r) => setTimeout(r, 100));
      const said = await refused.$eval('#status', (e) => e.textContent);
      if (said !== notice)
        problems.push(`with storage refused, after pass ${n + 1} the page says ` + JSON.stringify(said));
    }
    await finish(refused);
    await refused.keyboard.press('Enter');  // Start again
    await until(refused, (t) => window.fluidRunning() && window.testShown() === t, 'a fresh start', banner + F)
      .catch(() => problems.push('with storage refused, Start again does not start'));
    await refused.close();
    // Refused first at the key wait, and before it (the answer typed while
    // the program loads): said after what the status says there.
    // (The page up to its first script, then, 1 s later, the rest.)
    for (const typedEarly of [false, true]) {
      const server = typedEarly ? await serve({before: '</script>', pause: 1000}) : null;
      const atEnd = await newPage(browser);
      await atEnd.evaluateOnNewDocument(refuseStorage);
      const loaded = atEnd.goto(server ? server.url : 'file://' + pageFile);
      await until(atEnd, (early) => document.activeElement && document.activeElement.nodeName === 'INPUT' &&
                  (early || performance.getEntriesByName('fluid-ready').length > 0), 'the first field', typedEarly);
      await atEnd.keyboard.type('1 1 y');
      await atEnd.keyboard.press('Enter');
      await loaded;
      if (server)
        server.close();
      await until(atEnd, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
      await new Promise((r) => setTimeout(r, 100));
      const saidAtEnd = await atEnd.$eval('#status', (e) => e.textContent);
      if (saidAtEnd !== 'Press a key to end fluid. ' + notice)
        problems.push(`with storage refused${typedEarly ? ', typed as the page loads' : ''}, at the key wait ` +
                      'the page says ' + JSON.stringify(saidAtEnd));
      await atEnd.close();
    }
    return problems;
  }],
  ['what is kept for a reload is kept as soon as it is sent, with no unload (a tab a phone kills), ' +
   'and what is half typed when the tab is hidden', async (browser) => {
    const problems = [];
    const page = await open(browser);
    const keptNow = () => page.evaluate(() => JSON.parse(sessionStorage.getItem('fluid-answers')));
    for (const [n, answer] of ['10', '4', 'n'].entries()) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
      await until(page, (count) => JSON.parse(sessionStorage.getItem('fluid-answers') || '{}').count === count,
                  'the answer kept', n + 1)
        .catch(async () => problems.push(`after answer ${n + 1}, kept: ` + JSON.stringify(await keptNow())));
    }
    await page.keyboard.type('12');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const hidden = await keptNow();
    if (!hidden || hidden.draft !== '12')
      problems.push('with the tab hidden, kept: ' + JSON.stringify(hidden));
    await page.close();
    // A long lesson: an answer writes its own block and the count, not
    // every block again.
    const long = await open(browser, undefined, () => {
      window.fluidWrites = 0;
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (...a) {
        ++window.fluidWrites;
        return setItem.apply(this, a);
      };
    });
    await until(long, () => document.activeElement && document.activeElement.nodeName === 'INPUT', 'the first field');
    await putIn(long, '1 3 n\n'.repeat(300), 'paste');
    await until(long, (out) => window.testShown().split(out).length === 301 &&
                JSON.parse(sessionStorage.getItem('fluid-answers') || '{}').count === 300, '300 passes kept', OUT);
    await new Promise((r) => setTimeout(r, 100));
    // The paste's 300 lines are kept at once: their 3 blocks and the count.
    const pasteWrites = await long.evaluate(() => window.fluidWrites);
    if (pasteWrites !== 4)
      problems.push(`a paste of 300 lines writes storage ${pasteWrites} times, not 4`);
    await long.evaluate(() => { window.fluidWrites = 0; });
    await long.keyboard.type('7');
    await long.keyboard.press('Enter');
    await until(long, () => JSON.parse(sessionStorage.getItem('fluid-answers')).count === 301, 'the answer kept')
      .catch(() => problems.push('after 300 passes, an answer is not kept'));
    await new Promise((r) => setTimeout(r, 100));
    const writes = await long.evaluate(() => window.fluidWrites);
    if (writes !== 2)
      problems.push(`after 300 passes, an answer writes storage ${writes} times, not 2`);
    await long.close();
    return problems;
  }],
  ['what is kept, damaged or of another shape, gives a fresh start; what can be read of it is read', async (browser) => {
    const problems = [];
    // What sessionStorage holds, and the screen after a load with it.
    const fresh = banner + F;
    const rows = [
      ['not JSON', {'fluid-answers': '{count: 1'}, fresh],
      ['a count of lines that are not there', {'fluid-answers': '{"count": 2}', 'fluid-answers-0': '["10"]'}, fresh],
      ['a count not whole', {'fluid-answers': '{"count": 0.5}', 'fluid-answers-0': '["10"]'}, fresh],
      ['a count below zero', {'fluid-answers': '{"count": -1}', 'fluid-answers-0': '[]'}, fresh],
      ['a line that is not text', {'fluid-answers': '{"count": 1}', 'fluid-answers-0': '[10]'}, fresh],
      ['a line that is not text after one that is', {'fluid-answers': '{"count": 2}', 'fluid-answers-0': '["10", 4]'},
       fresh],
      ['a draft that is not text', {'fluid-answers': '{"count": 1, "draft": 7}', 'fluid-answers-0': '["10"]'},
       banner + `${F}10\n${A}`],
      ['a key that is not true', {'fluid-answers': '{"count": 1, "key": "yes"}', 'fluid-answers-0': '["1 1 y"]'},
       banner + pass(1, 1, '1.00') + 'y\n'],
    ];
    for (const [what, items, screen] of rows) {
      const page = await open(browser, undefined, (kept) => {
        if (!sessionStorage.getItem('test-set')) {
          sessionStorage.setItem('test-set', '1');
          for (const [key, value] of Object.entries(kept))
            sessionStorage.setItem(key, value);
        }
      }, pageFile, items);
      // (The fresh screen is also the first screen, shown before the
      // program reads what was kept: it counts once the program waits.)
      await until(page, (t) => window.testShown() === t && window.fluidRunning() &&
                  document.activeElement.nodeName === 'INPUT' &&
                  (performance.getEntriesByName('fluid-ready').length > 0 ||
                   document.getElementById('status').textContent !== ''), 'the screen', screen)
        .catch(async () => problems.push(`${what}: ${JSON.stringify(await screenText(page))}`));
      if ((await fieldValue(page)) !== '')
        problems.push(`${what}: the field holds ${JSON.stringify(await fieldValue(page))}`);
      await page.close();
    }
    return problems;
  }],
  ['answers typed ahead of the key wait end it; once fluid has ended, no field is left', async (browser) => {
    const problems = [];
    // What is put in, and what the field holds as the key wait comes.
    for (const [text, field] of [['10\n4\ny\nq\n', ''], ['10\n4\ny\nq', 'q']]) {
      const page = await open(browser);
      await putIn(page, text, 'paste');
      await until(page, () => !window.fluidRunning(), 'the end')
        .catch(async () => problems.push(`${JSON.stringify(text)}: still ${JSON.stringify(
            await page.$eval('#status', (e) => e.textContent))}`));
      if (await page.$('#transcript input'))
        problems.push(`${JSON.stringify(text)}: a field is left`);
      await page.close();
    }
    return problems;
  }],
  ['a full chunk of the transcript, once out of view, holds its text alone; the page shows it as before',
   async (browser) => {
    const problems = [];
    const page = await open(browser);
    await putIn(page, lesson(120), 'paste');  // 4 chunks
    await until(page, (out) => window.testShown().split(out).length === 121 &&
                document.activeElement.nodeName === 'INPUT', 'the lesson', OUT);
    const first = await page.evaluate(() => {
      // (The first holds the field the paste was put in, which stays.)
      const chunk = document.getElementById('transcript').children[1];
      const lines = [...chunk.querySelectorAll('.line')];
      return {full: chunk.classList.contains('full'), lines: lines.length,
              notEmpty: lines.filter((l) => l.textContent !== '').length,
              echoes: chunk.querySelectorAll('.echo').length, errors: chunk.querySelectorAll('.error').length,
              text: chunk.textContent};
    });
    if (!first.full || first.notEmpty > 0)
      problems.push(`the second chunk: ${first.full ? '' : 'not full, '}${first.notEmpty} lines with text kept as blocks`);
    if (first.echoes === 0 || first.errors === 0)
      problems.push(`the second chunk lost its answers or messages: ${first.echoes} echoes, ${first.errors} errors`);
    const screen = await screenText(page);
    const expected = consoleOutput(lesson(120));
    if (!first.text.includes(OUT) || !screen.includes(first.text.replace(/\n+$/, '')))
      problems.push('the chunk shows ' + JSON.stringify(first.text.slice(0, 300)));
    if (!expected.startsWith(await page.evaluate(() => window.testWritten())))
      problems.push('the program\'s output shows otherwise');
    await page.close();
    return problems;
  }],
  ['the first screen\'s field, once the program has written the first screen, is the field that waits', async (browser) => {
    const page = await open(browser, undefined, () => document.addEventListener('DOMContentLoaded', () => {
      window.loadedField = document.querySelector('#transcript input');
    }));
    const problems = [];
    await until(page, () => performance.getEntriesByName('fluid-ready').length > 0, 'the program\'s first wait');
    if (!(await page.evaluate(() => window.loadedField && document.activeElement === window.loadedField &&
                              window.loadedField.isConnected)))
      problems.push('the field the page loaded with was put back by another');
    await page.close();
    return problems;
  }],
  ['the key wait ends by a key or a tap, a click on the page, or a key after the focus left the field; ' +
   'the focus then on Start again', async (browser) => {
    const problems = [];
    const ways = {
      'a key': (page) => page.keyboard.press(firefox ? ' ' : 'Space'),
      'a tap': (page) => page.touchscreen.tap(180, 20),
      'a click on the page': (page) => page.mouse.click(180, 20),
      // (The field still shows after y: a click there is on the page too.)
      'a click on the field': async (page) => {
        const r = await page.$eval('#transcript input', (f) => {
          const b = f.getBoundingClientRect();
          return {x: b.x + b.width / 2, y: b.y + b.height / 2};
        });
        await page.mouse.click(r.x, r.y);
      },
      // Taken as the button goes down, not as it comes up.
      'a mouse button held down': async (page) => {
        await page.mouse.move(180, 20);
        await page.mouse.down();
        const ended = await until(page, () => !window.fluidRunning(), 'the end').then(() => true, () => false);
        await page.mouse.up();
        if (!ended)
          throw new Error('a mouse button held down does not end the key wait until it comes up');
      },
      'Tab, then a key': async (page) => {
        await page.keyboard.press('Tab');
        await page.keyboard.press('KeyK');
      },
      'Enter with the focus on the dialogue\'s text': async (page) => {
        await page.focus('#transcript');
        await page.keyboard.press('Enter');
      },
      // An on-screen keyboard's key, outside any composition, as Android's
      // keyboards send it: key code 229, no key named.
      'an on-screen keyboard\'s key': (page) => page.evaluate(() => document.activeElement.dispatchEvent(
          new KeyboardEvent('keydown', {key: 'Unidentified', keyCode: 229, bubbles: true, cancelable: true}))),
    };
    if (firefox)
      delete ways['a tap'];  // WebDriver BiDi's touch actions fail in headless Firefox
    for (const [how, end] of Object.entries(ways)) {
      const touch = how === 'a tap';
      const page = await open(browser, {width: 360, height: 640, isMobile: touch, hasTouch: touch});
      for (const answer of ['10', '4', 'y']) {
        await page.keyboard.type(answer);
        await page.keyboard.press('Enter');
      }
      await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
      if (!(await page.evaluate(() => window.fluidRunning())))
        problems.push(`${how}: ended before the key`);
      // The answer shows where it was typed: before the field, as the
      // line's text reads.
      const beforeField = await page.$eval('#transcript input', (f) => {
        const range = document.createRange();
        range.setStart(f.closest('.line'), 0);
        range.setEndBefore(f);
        return range.toString();
      });
      if (!beforeField.endsWith('y'))
        problems.push(`${how}: before the field at the key wait: ${JSON.stringify(beforeField)}`);
      await end(page);
      await until(page, () => !window.fluidRunning(), 'the end').catch(() => problems.push(`${how}: still waiting`));
      await new Promise((r) => setTimeout(r, 200));  // what the pointer does after it
      if (!(await screenText(page)).endsWith(question + 'y\n'))
        problems.push(`${how}: the key reached the transcript`);
      if ((await page.evaluate(() => document.activeElement.id)) !== 'start-again')
        problems.push(`${how}: the focus is on ${await page.evaluate(() => document.activeElement.nodeName)}`);
      if ((await page.evaluate(() => document.getSelection().toString())) !== '')
        problems.push(`${how}: text is selected`);
      const saved = await savedText(page);
      if (saved !== await consoleTranscript(['10', '4', 'y']))
        problems.push(`${how}: saved ${JSON.stringify(saved)}`);
      await page.close();
    }
    return problems;
  }],
  ['select all and copy gives the dialogue once, as a console shows it', async (browser) => {
    const page = await open(browser);
    await putIn(page, '10 4 n\n1 3 y\n', 'paste');
    await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
    // (A Ctrl+C at the key wait is the key, as at a console: copied after.)
    await page.keyboard.press('KeyK');
    await until(page, () => !window.fluidRunning(), 'the end');
    const copied = await copyAll(page);
    const problems = [];
    if (copied.split(OUT).length !== 3)
      problems.push(`"${OUT}" copied ${copied.split(OUT).length - 1} times, not 2`);
    // A lesson of 300 passes, most of it scrolled out of view: all of it, as
    // it shows, and it shows a line for each line.
    await page.focus('#start-again');
    await page.keyboard.press('Enter');  // Start again
    await until(page, () => document.activeElement.hasAttribute('aria-labelledby'), 'a fresh start');
    await putIn(page, lesson(300), 'paste');
    await until(page, (out) => window.testShown().split(out).length === 301 &&
                document.activeElement.nodeName === 'INPUT', '300 passes', OUT);
    await new Promise((r) => setTimeout(r, 300));
    const screen = await screenText(page);
    const lessonCopied = await copyAll(page);
    if (!lessonCopied.includes(screen)) {
      const from = Math.max(0, lessonCopied.indexOf(banner));
      let at = 0;
      while (at < screen.length && screen[at] === lessonCopied[from + at])
        ++at;
      problems.push(`of 300 passes, copied ${lessonCopied.split(OUT).length - 1} results, not as shown: from ` +
                    `${JSON.stringify(screen.slice(at - 40, at + 40))}, copied ` +
                    JSON.stringify(lessonCopied.slice(from + at - 40, from + at + 40)));
    }
    const heights = await page.evaluate(() => {
      const transcript = document.getElementById('transcript');
      for (const chunk of transcript.children)
        chunk.style.contentVisibility = 'visible';
      const style = getComputedStyle(transcript);
      const lines = window.testShown().split('\n').length;
      const line = transcript.lastElementChild.firstElementChild.getBoundingClientRect().height;
      return {lines, shown: (transcript.clientHeight - parseFloat(style.paddingTop) -
                             parseFloat(style.paddingBottom)) / line};
    });
    if (Math.abs(heights.shown - heights.lines) > 0.5)
      problems.push(`${heights.lines} lines show as ${heights.shown.toFixed(2)}`);
    const dialogue = banner + pass('10', '4', '2.50') + 'n\n' + pass('1', '3', '0.33') + 'y\n';
    if (copied.split(dialogue).length !== 2)
      problems.push('copied: ' + JSON.stringify(copied));
    await page.close();
    return problems;
  }],
  ['printed, the page shows the dialogue without the field or the key wait', chromiumOnly(
    'WebDriver BiDi has no print media', async (browser) => {
    const page = await open(browser);
    await page.keyboard.type('10 4 y');
    await page.keyboard.press('Enter');
    await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
    await page.emulateMediaType('print');
    const shown = await page.evaluate(() => [...document.querySelectorAll('#transcript input, #status')]
      .filter((e) => e.getClientRects().length > 0).map((e) => e.nodeName + '#' + e.id));
    await page.close();
    return shown.length === 0 ? [] : ['printed: ' + shown.join(' ')];
  })],
  ['a phone turned with an answer half typed (640 x 360 and back), then Backspace and a new answer', async (browser) => {
    const problems = [];
    const phone = (width, height) => ({width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2});
    const page = await open(browser, phone(640, 360));
    await page.keyboard.type('10 4 n');
    await page.keyboard.press('Enter');
    await until(page, (prompt) => window.testShown().endsWith(prompt), 'the second pass', F);
    for (const [from, to] of [[phone(640, 360), phone(360, 640)], [phone(360, 640), phone(640, 360)]]) {
      await page.setViewport(from);
      await page.keyboard.type('12');
      await page.setViewport(to);
      await page.keyboard.press('Backspace');
      await page.keyboard.type('5');
      if ((await fieldValue(page)) !== '15')
        problems.push(`turned to ${to.width} x ${to.height}: the field holds ${JSON.stringify(await fieldValue(page))}`);
      const before = await page.evaluate(() => document.activeElement.previousSibling.textContent);
      if (!before.endsWith(F))
        problems.push(`turned: the field is not after its prompt, but after ${JSON.stringify(before)}`);
      problems.push(...(await overflow(page)).map((p) => `turned to ${to.width} x ${to.height}: ${p}`));
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Backspace');
    }
    await page.keyboard.type('1 3 y');
    await page.keyboard.press('Enter');
    const expected = banner + pass('10', '4', '2.50') + 'n\n' + pass('1', '3', '0.33') + 'y\n';
    await until(page, (t) => window.testShown() === t, 'the result', expected)
      .catch(async () => problems.push('screen: ' + JSON.stringify(await screenText(page))));
    await page.close();
    return problems;
  }],
  ['320 px wide with WCAG 1.4.12 text spacing: nothing cut off, no sideways scrolling', async (browser) => {
    const page = await open(browser, {width: 320, height: 640, isMobile: true, hasTouch: true});
    await page.addStyleTag({content: textSpacing});
    await page.keyboard.type('abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnop');
    await page.keyboard.press('Enter');
    await page.keyboard.type('1e3 1 n');
    await page.keyboard.press('Enter');
    await page.keyboard.type('1234567.5 7');
    await page.keyboard.press('Enter');
    await until(page, (end) => window.testShown().endsWith(end), 'the exit question', question);
    const problems = await overflow(page);
    const font = await page.$eval('#transcript input:not([disabled])', (e) => parseFloat(getComputedStyle(e).fontSize));
    if (font < 16)
      problems.push(`the field's text is ${font} px`);
    await page.close();
    return problems;
  }],
  ['a word longer than a read shows whole, a character across two reads too', async (browser) => {
    const page = await open(browser);
    const problems = [];
    // 'a', then 2-byte characters: the program's reads of 64 KiB end inside one.
    const word = 'a' + '\u00e9'.repeat(40000);
    await putIn(page, word + '\n', 'paste');
    await until(page, (end) => /fluid: number too long: .*\n$/.test(window.testShown().slice(0, -end.length)) &&
                window.testShown().endsWith(end), 'the answer', F)
      .catch(async () => problems.push('answered: ' + JSON.stringify((await screenText(page)).slice(-80))));
    const echo = await page.evaluate(() => document.querySelector('#transcript .echo').textContent);
    if (echo !== word)
      problems.push(`the echo: ${echo.length} characters, ${echo.split('\ufffd').length - 1} of them U+FFFD`);
    await page.close();
    return problems;
  }],
  ['a paste of 1,000 passes: the page gets its turns while the program takes them', async (browser) => {
    const page = await open(browser);
    const problems = [];
    await page.evaluate(() => {
      window.fluidTurns = 0;
      const turn = () => {
        ++window.fluidTurns;
        setTimeout(turn, 0);
      };
      turn();
    });
    await putIn(page, '1 3 n\n'.repeat(1000), 'paste');
    const turns = await page.evaluate(() => window.fluidTurns);
    await until(page, (out) => window.testShown().split(out).length === 1001, '1,000 passes', OUT);
    const during = (await page.evaluate(() => window.fluidTurns)) - turns;
    // Without slices, the program would take the whole paste in one turn.
    if (during < 3)
      problems.push(`the page had ${during} turns while the program took the paste`);
    await page.close();
    return problems;
  }],
  ['a pasted line of 200,000 characters is answered within 3 s', async (browser) => {
    const page = await open(browser);
    const problems = [];
    const started = Date.now();
    await putIn(page, '1'.repeat(200000) + '\n', 'paste');
    await until(page, (end) => window.testShown().endsWith(end), 'the answer',
                `fluid: number too long: ${'1'.repeat(40)}...\n${F}`)
      .catch(() => problems.push('no answer'));
    const took = Date.now() - started;
    if (took > 3000)
      problems.push(`answered after ${took} ms`);
    await page.close();
    return problems;
  }],
  ['axe-core finds no WCAG 2.2 A or AA violation, nor of best practice: at load, with an error, at the end',
    async (browser) => {
      const page = await open(browser);
      let problems = await axeViolations(page, 'at load');
      await page.keyboard.type('abc');
      await page.keyboard.press('Enter');
      await until(page, () => window.testShown().includes('fluid: not a number: abc'), 'the error');
      problems = problems.concat(await axeViolations(page, 'with an error'));
      await page.focus('#transcript input:not([disabled])');
      await finish(page);
      problems = problems.concat(await axeViolations(page, 'at the end'));
      await page.close();
      return problems;
    }],
  ['WebAssembly blocked by the Content-Security-Policy of the page: a message in plain words, no empty box',
   async (browser) => {
    // The page as a school's server or filter may send it: scripts allowed,
    // WebAssembly not ('wasm-unsafe-eval' missing).
    const blocked = path.join(os.tmpdir(), `fluid-csp-${process.pid}.html`);
    fs.writeFileSync(blocked, fs.readFileSync(pageFile, 'utf8').replace('<head>',
      '<head><meta http-equiv="Content-Security-Policy" content="default-src \'none\'; ' +
      'script-src \'unsafe-inline\'; style-src \'unsafe-inline\'; img-src data:">'));
    const page = await newPage(browser);
    await page.goto('file://' + blocked);
    const problems = [];
    await until(page, () => document.getElementById('problem').textContent !== '', 'a message')
      .catch(() => problems.push('no message'));
    const text = await page.$eval('#problem', (e) => e.textContent);
    if (!/WebAssembly/.test(text) || !/allow/.test(text) || /Abort|Error|ASSERTIONS|-s /.test(text) ||
        text.length > 300)
      problems.push('the message: ' + JSON.stringify(text));
    const box = await page.$eval('#transcript', (e) => e.getClientRects().length);
    if (box !== 0)
      problems.push('an empty box is shown');
    await page.close();
    fs.rmSync(blocked);
    return problems;
  }],
  ['without JavaScript the page says so, and shows no help about fields', async (browser) => {
    // Firefox turns JavaScript off by a preference, in a browser of its own.
    const profile = firefox && fs.mkdtempSync(path.join(os.tmpdir(), 'fluid-firefox-nojs-'));
    const off = firefox ? await launch(profile, {'javascript.enabled': false}) : browser;
    const page = await newPage(off);
    if (!firefox)
      await page.setJavaScriptEnabled(false);
    await page.goto('file://' + pageFile);
    const shown = await page.evaluate(() => ['#help', '#transcript', '#no-script'].filter((s) => {
      const e = document.querySelector(s);
      return e && e.getClientRects().length > 0;
    }));
    await page.close();
    if (firefox) {
      await off.close();
      removeProfile(profile);
    }
    return shown.join(' ') === '#no-script' ? [] : ['shown: ' + shown.join(' ')];
  }],
  ['a fault of the program is said as one, not as a plain end', async (browser) => {
    // The decoder of the program's output fails at its first write, as a
    // fault would (boot.js's, which decodes page.js whole, works).
    const page = await open(browser, undefined, () => {
      const decode = TextDecoder.prototype.decode;
      TextDecoder.prototype.decode = function (...a) {
        if (a[1] && a[1].stream)
          throw new Error('broken');
        return decode.apply(this, a);
      };
    });
    const problems = [];
    await until(page, () => /fault/.test(document.getElementById('problem').textContent), 'the fault said')
      .catch(async () => problems.push('said: ' + JSON.stringify(await page.$eval('#problem', (e) => e.textContent)) +
                                       ', ' + JSON.stringify(await page.$eval('#status', (e) => e.textContent))));
    await page.close();
    return problems;
  }],
  ['a browser too old for the page, or a damaged copy of it, is said in words, with no dead first screen',
   async (browser) => {
    const problems = [];
    const html = fs.readFileSync(pageFile, 'utf8');
    const packed = (id) => new RegExp(`(<script id="${id}" type="application/gzip">)([^<]*)`);
    // What is missing or damaged, the page's file, what runs before it, and the message's key words.
    const rows = [
      ['no DecompressionStream', null, () => { delete window.DecompressionStream; },
       /^fluid cannot run in this browser, which is too old for it\. Open this page in a recent Firefox, Chrome, Edge or Safari\.$/],
      ['the code, a byte not of base64', html.replace(packed('fluid-code'), (_, tag, text) => tag + '*' + text),
       null, /^fluid cannot run here: this copy of the page is damaged\. Download it again\.$/],
      ['the code, not gzip', html.replace(packed('fluid-code'), (_, tag) => tag + 'AAAA'), null, /damaged/],
      ['the program, cut', html.replace(packed('fluid-program'), (_, tag, text) => tag + text.slice(0, 400)),
       null, /damaged/],
    ];
    for (const [what, changed, before, said] of rows) {
      const file = changed && path.join(os.tmpdir(), `fluid-damaged-${process.pid}.html`);
      if (file)
        fs.writeFileSync(file, changed);
      const page = await open(browser, undefined, before || (() => {}), file || pageFile);
      await until(page, () => document.getElementById('problem').textContent !== '', 'a message')
        .catch(() => problems.push(`${what}: no message`));
      const shown = await page.evaluate(() => ({
        problem: document.getElementById('problem').textContent,
        visible: ['#help', '#transcript', 'input'].filter((s) => {
          const e = document.querySelector(s);
          return e && e.getClientRects().length > 0;
        }),
      }));
      if (!said.test(shown.problem))
        problems.push(`${what}: said ${JSON.stringify(shown.problem)}`);
      if (shown.visible.length > 0)
        problems.push(`${what}: still shown: ${shown.visible.join(' ')}`);
      await page.close();
      if (file)
        fs.rmSync(file);
    }
    return problems;
  }],
  ['without WebAssembly the page says what is missing', async (browser) => {
    const page = await open(browser, undefined, () => { delete window.WebAssembly; });
    const problems = [];
    await until(page, () => document.getElementById('problem').textContent !== '', 'a message')
      .catch(() => problems.push('no message'));
    const text = await page.$eval('#problem', (e) => e.textContent);
    if (text !== 'fluid cannot run here: this browser did not let it start, because WebAssembly is turned off or ' +
                'blocked for this page. Ask whoever looks after this computer to allow WebAssembly (and JavaScript) ' +
                'for this page, or open it in another browser.')
      problems.push('the message: ' + JSON.stringify(text));
    if (await page.$eval('#help', (e) => e.getClientRects().length > 0))
      problems.push('the help about fields shows, with no fields');
    problems.push(...await axeViolations(page, 'with the message'));
    await page.close();
    return problems;
  }],
];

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
    for (const c of cases)
      report(c.name, await attempt(c.name, () => runCase(browser, c)));
    for (const c of pastes)
      report('put in: ' + c.name, await attempt('put in: ' + c.name, () => runPaste(browser, c)));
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
