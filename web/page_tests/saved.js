// What a student hands in: the saved file and the copy, in a frame that allows
// no downloads too.
'use strict';
const {pageFile, banner, A, OUT, pass, until, serve, open, screenText, ctrl, finish, fromClipboard, copyAll,
       putIn, lesson, consoleTranscript, savedText} = require('./harness.js');

module.exports = [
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
];
