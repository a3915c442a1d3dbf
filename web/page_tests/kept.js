// The lesson kept for a reload: what comes back, when it is kept, storage
// refused or damaged.
'use strict';
const {pageFile, banner, F, A, OUT, question, pass, until, newPage, serve, open, screenText, fieldValue,
       ctrl, finish, fromClipboard, putIn, lesson, consoleTranscript, savedText} = require('./harness.js');

module.exports = [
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
  ['two copies in two frames of one lesson page each keep their own lesson through a reload', async (browser) => {
    const problems = [];
    const server = await serve({frames: 2});
    const page = await open(browser, undefined, () => {}, server.url.replace('fluid.html', 'lesson.html'));
    const copies = async () => {
      await until(page, () => document.querySelectorAll('iframe').length === 2, 'the frames');
      const frames = page.frames().filter((f) => f.url().endsWith('/fluid.html'));
      for (const frame of frames)
        await until(frame, () => performance.getEntriesByName('fluid-ready').length > 0, 'the first prompt');
      return frames;
    };
    const answers = ['10 4 n', '1 3 n'];
    const expected = [banner + pass('10', '4', '2.50') + `n\n${F}`, banner + pass('1', '3', '0.33') + `n\n${F}`];
    const frames = await copies();
    for (const [i, frame] of frames.entries()) {
      await frame.focus('#transcript input');
      await page.keyboard.type(answers[i]);
      await page.keyboard.press('Enter');
      await until(frame, (t) => window.testShown() === t, 'the pass', expected[i]);
    }
    await new Promise((r) => setTimeout(r, 100));
    await page.reload();
    for (const [i, frame] of (await copies()).entries())
      await until(frame, (t) => window.testShown() === t, 'the lesson again', expected[i])
        .catch(async () => problems.push(`frame ${i + 1} after the reload: ` +
                                         JSON.stringify((await frame.evaluate(() => window.testShown())).slice(-120))));
    await page.close();
    server.close();
    return problems;
  }],
  ['storage that fills midway: the page says a reload starts afresh, and a reload does', async (browser) => {
    const problems = [];
    // Room for what the first pass writes (its block and the count), then
    // none, as a full quota throws.
    const page = await open(browser, undefined, () => {
      const setItem = Storage.prototype.setItem;
      let writes = 0;
      Storage.prototype.setItem = function (...a) {
        if (++writes > 2)
          throw new DOMException('full', 'QuotaExceededError');
        return setItem.apply(this, a);
      };
    });
    await until(page, () => document.activeElement && document.activeElement.nodeName === 'INPUT', 'the first field');
    for (const [n, answer] of ['10 4 n', '1 2 n', '3'].entries()) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
      await until(page, (out, passes) => window.testShown().split(out).length === passes + 1 &&
                  document.activeElement.nodeName === 'INPUT', 'the answer', OUT, Math.min(n + 1, 2));
      await new Promise((r) => setTimeout(r, 100));
    }
    const said = await page.$eval('#status', (e) => e.textContent);
    if (said !== 'This browser keeps nothing for this page: a reload starts fluid afresh.')
      problems.push('with storage full after the first pass, the page says ' + JSON.stringify(said));
    await page.reload();
    await until(page, (t) => window.fluidRunning() && window.testShown() === t &&
                performance.getEntriesByName('fluid-ready').length > 0, 'a fresh start', banner + F)
      .catch(async () => problems.push('after the reload: ' + JSON.stringify((await screenText(page)).slice(-200))));
    await page.close();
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
];
