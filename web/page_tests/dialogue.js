// The dialogue typed and put in, each case a row of a table: what the person
// does, and the transcript it gives.
'use strict';
const {screenshot, banner, F, A, OUT, workedExample, question, pass, until, open, screenText, fieldValue,
       ctrl, putIn} = require('./harness.js');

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

module.exports = [
  ...cases.map((c) => [c.name, (browser) => runCase(browser, c)]),
  ...pastes.map((c) => ['put in: ' + c.name, (browser) => runPaste(browser, c)]),
];
