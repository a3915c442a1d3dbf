// What is pasted, and long lessons: the bytes the program gets, long words,
// blank lines, a paste of many passes, and a transcript that settles.
'use strict';
const {F, OUT, question, until, open, screenText, ctrl, putIn, lesson, consoleOutput} = require('./harness.js');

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

module.exports = [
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
  ['a paste of 400 blank lines, and the dialogue goes on', async (browser) => {
    const page = await open(browser);
    const problems = [];
    await putIn(page, '\n'.repeat(400) + '10 4 y\n', 'paste');
    await until(page, (end) => window.testShown().endsWith(end), 'the result', `${OUT}2.50\n` + question + 'y\n')
      .catch(async () => problems.push('after it: ' + JSON.stringify((await screenText(page)).slice(-200))));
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
];
