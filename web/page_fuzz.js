// The page fuzzed as the console is: random lessons of what a student does
// (typing a line, in bursts or key by key; pasting rows with LF, CR LF or
// CR, tabs, blank lines, an unfinished last line; Enter on its own; Up and
// Down; a click on the text or Tab away, then typing; a reload, at once or
// a moment after Enter; a view of another size; at the end, y and a key,
// or Ctrl+D, then Start again), each held against the console build given
// the same lines:
//   - what Save the dialogue gives, byte for byte, against script(1)'s
//     pseudo-terminal transcript of the console build, each line typed (or
//     a paste's lines at once, as a console echoes a paste) once the
//     program waits; after a reload, the lines before it as if typed one at
//     a time, as the README says;
//   - what the page shows of the program's output (its text without the
//     answers, read from the DOM as the page tests read it) against the
//     console build's output for the same bytes;
//   - what the page shows, answers and all, against the page's view of the
//     program's own build given the same lines (pageView);
//   - after each reload, the dialogue as it was and what was half typed.
// fast-check generates the lessons and, on a divergence, shrinks it to a
// short one; the seed and that lesson are printed, and the status is 1.
//   node page_fuzz.js [--browser chromium|firefox] [--seconds N] [--seed S] path/to/fluid.html
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const fc = require('fast-check');
const {browserName, seconds, seed, pageFile, banner, F, A, until, open, ctrl, putIn, consoleOutput,
       consoleTranscript, savedText, launch, removeProfile} = require('./page_tests/harness.js');

// Words as students type them, none beginning with y (which would end the
// lesson before its end): numbers, refused words, answers to the exit
// question.
const word = fc.constantFrom('10', '4', '0', '-7', '2.5', '1e3', '16777217', 'abc', '2,5', 'n', 'no', 'N', 'x');
// A line of words, with blanks before each; a tab only in what is pasted
// (typed, Tab leaves the field).
const lineOf = (blank) => fc.tuple(fc.array(fc.tuple(blank, word), {maxLength: 4}), fc.boolean())
  .map(([words, lead]) => words.map(([b, w], i) => (i > 0 || lead ? b : '') + w).join(''));
const line = lineOf(fc.constantFrom(' ', '  '));
const row = lineOf(fc.constantFrom(' ', '\t'));
const kEnds = {LF: '\n', 'CR LF': '\r\n', CR: '\r'};
const kViews = [[390, 844], [844, 390], [820, 640], [320, 568]];

// What a student does.
const action = fc.oneof(
  fc.record({do: fc.constant('type'), text: line, burst: fc.boolean()}),
  fc.record({do: fc.constant('paste'), rows: fc.array(fc.oneof(row, fc.constant('')), {minLength: 1, maxLength: 4}),
             end: fc.constantFrom(...Object.keys(kEnds)), unfinished: fc.oneof(fc.constant(''), word)}),
  fc.record({do: fc.constant('enter')}),
  fc.record({do: fc.constantFrom('up', 'down')}),
  fc.record({do: fc.constantFrom('click', 'tab'), then: line}),
  fc.record({do: fc.constant('reload'), atOnce: fc.boolean()}),
  fc.record({do: fc.constant('view'), to: fc.constantFrom(...kViews.keys())}),
);
// The end: y (with words after it, perhaps, which the program leaves), or
// Ctrl+D.
const lesson = fc.tuple(fc.array(action, {maxLength: 8}),
                        fc.oneof(fc.constant('ctrl-d'), line.map((after) => 'y' + (after && ' ' + after))));

// The field as the page keeps it (field.js, keys.js), and the lines it
// sends: each line, the paste it came in (an index, or null if typed), and
// whether a reload has come since.
function Model() {
  const m = {value: '', history: [], recalled: 0, draft: '', sent: []};
  m.send = (text, paste = null) => {
    m.sent.push({line: text, paste});
    m.history.push(text);
    m.recalled = m.history.length;
  };
  m.put = (text, paste) => {
    const lines = (m.value + text).split(/\r\n|\r|\n/);
    m.value = lines.pop();
    lines.forEach((l) => m.send(l, paste));
  };
  m.recall = (step) => {
    if (m.recalled === m.history.length)
      m.draft = m.value;
    const to = Math.min(m.history.length, Math.max(0, m.recalled + step));
    if (to === m.recalled)
      return;
    m.recalled = to;
    m.value = to === m.history.length ? m.draft : m.history[to];
  };
  m.reloaded = () => {
    for (const s of m.sent)
      s.paste = null;  // given again one at a time
    m.recalled = m.history.length;
    m.draft = '';
  };
  // The console's answers: each line typed alone, a paste's lines at once.
  m.answers = () => {
    const answers = [];
    m.sent.forEach((s, i) => {
      if (s.paste !== null && i > 0 && m.sent[i - 1].paste === s.paste)
        answers[answers.length - 1].push(s.line);
      else
        answers.push(s.paste === null ? s.line : [s.line]);
    });
    return answers;
  };
  return m;
}

// The page's view of a lesson, as the README defines it: the program's own
// build (fluid.js, in this process) given the lines as the page gives them,
// a word at a time with the blanks around it (white space as the program
// counts it; the line break with the last word, or with blanks alone);
// what it writes shows as it is, and each word at the question that takes
// it, ending that line; where nothing has been written since on the line
// that word's line break began (the rest of a line that the program drops
// after a refused word), after the word before it of the same line, with
// the blanks between, as a console shows the line typed; and so does the
// rest of a line that the program leaves at its key wait.
async function pageView(lines) {
  const createFluid = require(path.join(path.dirname(pageFile), 'fluid.js'));
  const queue = lines.map((l) => (l === null ? null : Buffer.from(l + '\n', 'utf8')));
  let view = '';
  let rest = null;       // what is left of the line being read
  let wordEnd = -1;      // where in view the last word shown of this line ends, or -1
  let blanksAfter = '';  // the blanks after it
  const afterWord = (text) => {
    view = view.slice(0, wordEnd) + text + view.slice(wordEnd);
    wordEnd += text.length;
  };
  const piece = /^[ \t\v\f\r]*[^ \t\v\f\r\n]*[ \t\v\f\r]*\n?/;
  const trimEnd = (text) => text.replace(/[ \t\v\f\r]+$/, '');
  const written = [null, new TextDecoder(), new TextDecoder()];
  // (Emscripten's loader, under node, adds handlers to the process for each
  // program: taken away after it, or each lesson would leave one.)
  const kinds = ['uncaughtException', 'unhandledRejection'];
  const before = kinds.map((kind) => process.listeners(kind));
  const program = await createFluid({
    wasmBinary: fs.readFileSync(path.join(path.dirname(pageFile), 'fluid.wasm')),
    fluidRead: async (n) => {
      if (rest === null) {
        if (queue.length === 0 || queue[0] === null)
          return null;
        rest = queue.shift();
        wordEnd = -1;  // a new line: its words show afresh
      }
      const taken = Buffer.from(rest.toString('utf8').match(piece)[0], 'utf8').subarray(0, n);
      rest = taken.length < rest.length ? rest.subarray(taken.length) : null;
      const shown = taken.toString('utf8').replace(/\n$/, '');
      const word = trimEnd(shown);
      if (wordEnd >= 0 && (view === '' || view.endsWith('\n'))) {
        afterWord(blanksAfter + word);
      } else {
        view += word;
        wordEnd = view.length;
        view += '\n';
      }
      blanksAfter = shown.slice(word.length);
      return taken;
    },
    fluidWrite: (fd, bytes) => {
      view += written[fd].decode(bytes, {stream: true});
    },
    fluidKey: async () => {
      const left = rest === null ? '' : rest.toString('utf8').replace(/\n$/, '');
      if (wordEnd >= 0 && trimEnd(left) !== '')
        afterWord(blanksAfter + trimEnd(left));
    },
  });
  try {
    await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
  } finally {
    kinds.forEach((kind, i) => process.listeners(kind).filter((l) => !before[i].includes(l))
      .forEach((l) => process.removeListener(kind, l)));
  }
  return view;
}

// Until the program waits, with the field focused, and the page has stood
// still a moment (what it shows the same twice, 60 ms apart).
async function settled(page) {
  await until(page, () => performance.getEntriesByName('fluid-ready').length > 0 &&
              document.querySelector('#transcript input') !== null, 'the program to wait');
  let last = null;
  for (let i = 0; i < 100; ++i) {
    const now = await page.evaluate(() => window.testShown() + '|' + document.querySelector('#transcript input').value);
    if (now === last)
      return;
    last = now;
    await new Promise((r) => setTimeout(r, 60));
  }
}

const field = (page) => page.evaluate(() => document.querySelector('#transcript input').value);

async function play(browser, [actions, end]) {
  const problems = [];
  const page = await open(browser);
  const m = Model();
  let pastes = 0;
  try {
    for (const a of actions) {
      if (a.do === 'type') {
        await page.keyboard.type(a.text, {delay: a.burst ? 0 : 5});
        await page.keyboard.press('Enter');
        m.value += a.text;
        m.send(m.value);
        m.value = '';
      } else if (a.do === 'paste') {
        const text = a.rows.join(kEnds[a.end]) + kEnds[a.end] + a.unfinished;
        await putIn(page, text, 'paste');
        m.put(text, pastes++);
      } else if (a.do === 'enter') {
        await page.keyboard.press('Enter');
        m.send(m.value);
        m.value = '';
      } else if (a.do === 'up' || a.do === 'down') {
        await page.keyboard.press(a.do === 'up' ? 'ArrowUp' : 'ArrowDown');
        m.recall(a.do === 'up' ? -1 : 1);
      } else if (a.do === 'click' || a.do === 'tab') {
        if (a.do === 'click')
          await page.click('#line-1');
        else
          await page.keyboard.press('Tab');
        await page.keyboard.type(a.then);
        await page.keyboard.press('Enter');
        m.value += a.then;
        m.send(m.value);
        m.value = '';
      } else if (a.do === 'reload') {
        if (!a.atOnce)
          await settled(page);
        const before = await page.evaluate(() => window.testWritten());
        await page.reload();
        await settled(page);
        m.reloaded();
        const after = await page.evaluate(() => window.testWritten());
        // Said only once all before the reload has been written: a reload
        // at once may come before the program has written it.
        if (a.atOnce ? !after.startsWith(before.slice(0, before.lastIndexOf('\n') + 1)) : after !== before)
          problems.push(`after a reload, the page shows ${JSON.stringify(after)}, before it ${JSON.stringify(before)}`);
        if ((await field(page)) !== m.value)
          problems.push(`after a reload, the field holds ${JSON.stringify(await field(page))}, ` +
                        `not ${JSON.stringify(m.value)}`);
      } else if (a.do === 'view') {
        const [width, height] = kViews[a.to];
        await page.setViewport({width, height});
      }
      await settled(page);
      if ((await field(page)) !== m.value) {
        problems.push(`after ${JSON.stringify(a)}, the field holds ${JSON.stringify(await field(page))}, ` +
                      `not ${JSON.stringify(m.value)}`);
        return problems;
      }
    }
    // The end, from an empty field (what it holds selected and deleted): y
    // and a key, or Ctrl+D.
    await page.focus('#transcript input');
    await ctrl(page, 'KeyA');
    await page.keyboard.press('Backspace');
    m.value = '';
    if (end !== 'ctrl-d') {
      // The answers that end it from the question asked now.
      const asked = await page.evaluate(() => window.testShown().split('\n').filter((l) => l.trim() !== '').pop());
      const answer = (asked.startsWith(F) ? '1 1 ' : asked.startsWith(A) ? '1 ' : '') + end;
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
      m.value += answer;
      m.send(m.value);
      await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
      await page.keyboard.press('KeyK');
    } else {
      await ctrl(page, 'KeyD');
      m.sent.push({line: null, paste: null});
    }
    await until(page, () => document.getElementById('start-again') !== null, 'the end');
    const lines = m.sent.map((s) => s.line);
    const input = Buffer.from(lines.filter((l) => l !== null).map((l) => l + '\n').join(''), 'utf8');
    const written = await page.evaluate(() => window.testWritten());
    const console_ = consoleOutput(input);
    if (written !== console_)
      problems.push(`the page shows the program writing\n${JSON.stringify(written)}\n--- the console build:\n` +
                    JSON.stringify(console_));
    const shown = await page.evaluate(() => window.testShown());
    const view = await pageView(lines);
    if (shown !== view)
      problems.push(`the page shows\n${JSON.stringify(shown)}\n--- the page's view of the console build's dialogue:\n` +
                    JSON.stringify(view));
    const saved = await savedText(page);
    const transcript = await consoleTranscript(m.answers());
    if (saved !== transcript)
      problems.push(`saved\n${JSON.stringify(saved)}\n--- a console's pseudo-terminal:\n${JSON.stringify(transcript)}`);
    // And Start again: the first screen afresh, the program waiting there.
    await page.click('#start-again');
    await until(page, (t) => window.testShown() === t && document.activeElement.nodeName === 'INPUT' &&
                document.activeElement.value === '', 'a fresh start', banner + F)
      .catch(async () => problems.push('after Start again: ' + JSON.stringify(await page.evaluate(() => window.testShown()))));
    return problems;
  } finally {
    await page.close();
  }
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `fluid-fuzz-${browserName}-`));
  const browser = await launch(profile);
  let runs = 0;
  try {
    const result = await fc.check(fc.asyncProperty(lesson, async (l) => {
      ++runs;
      const problems = await play(browser, l);
      if (problems.length > 0)
        throw new Error(problems.join('\n'));
    }), {seed: seed === null ? undefined : seed, numRuns: 1e9, interruptAfterTimeLimit: seconds * 1000,
         markInterruptAsFailure: false, endOnFailure: false});
    if (result.failed) {
      console.error(`page fuzz, ${browserName}: a divergence, seed ${result.seed}, after ${result.numRuns} lessons; ` +
                    `shrunk to\n  ${JSON.stringify(result.counterexample[0])}\n` +
                    String(result.errorInstance && result.errorInstance.message || result.error).replace(/^/gm, '  '));
      process.exitCode = 1;
    } else {
      console.log(`page fuzz, ${browserName}: ${runs} lessons in ${seconds} s, seed ${result.seed}: no divergence`);
    }
  } finally {
    await browser.close();
    removeProfile(profile);
  }
})().catch((e) => {
  console.error(`page fuzz, ${browserName}: ${e.message}`);
  process.exitCode = 2;
});
