// How the page comes: its first screen before the program, on a slow network,
// under a strict Content-Security-Policy, at its size; and what it says where
// fluid cannot run or stops.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {only, mutant, pageFile, firefox, banner, F, A, question, pass, kMaxBytes, until, newPage, serve, open,
       screenText, fieldValue, focusedName, putIn, axeViolations, consoleTranscript, savedText, launch,
       removeProfile} = require('./harness.js');

module.exports = [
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
  [`one offline file of at most ${kMaxBytes / 1024} KB`, async () => {
    if (mutant)
      return {skipped: 'the page holds every mutant'};
    const size = fs.statSync(pageFile).size;
    return size <= kMaxBytes ? [] : [`${size} bytes`];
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
  ['a fault of the page after the program has waited is said once; the dialogue so far stays, and Start again starts',
   async (browser) => {
    // The decoder of the program's input fails once, at the first answer.
    const page = await open(browser, undefined, () => {
      const decode = TextDecoder.prototype.decode;
      let failed = false;
      TextDecoder.prototype.decode = function (...a) {
        if (a[1] && a[1].stream && !failed && performance.getEntriesByName('fluid-ready').length > 0 &&
            a[0] && a[0].length > 0 && a[0][0] === 0x31) {
          failed = true;
          throw new Error('broken');
        }
        return decode.apply(this, a);
      };
    });
    const problems = [];
    await until(page, () => performance.getEntriesByName('fluid-ready').length > 0, 'the first prompt');
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    const said = 'fluid stopped because of a fault of its own. The dialogue so far stays below, to save or copy; ' +
                 'Start again starts fluid afresh.';
    await until(page, () => document.getElementById('start-again') !== null, 'the end')
      .catch(async () => problems.push('no end: ' + JSON.stringify(await page.$eval('#problem', (e) => e.textContent))));
    if (problems.length > 0) {
      await page.close();
      return problems;
    }
    await new Promise((r) => setTimeout(r, 200));
    const heard = await page.evaluate(() => window.fluidHeard);
    if (heard.filter((h) => h === said).length !== 1 || heard.some((h) => /ended|stopped/.test(h) && h !== said))
      problems.push('heard: ' + JSON.stringify(heard));
    if (!(await screenText(page)).startsWith(banner + F))
      problems.push('the dialogue so far is gone: ' + JSON.stringify(await screenText(page)));
    await page.focus('#start-again');
    await page.keyboard.press('Enter');
    await until(page, (t) => window.fluidRunning() && window.testShown() === t &&
                document.getElementById('problem').textContent === '', 'a fresh start', banner + F)
      .catch(() => problems.push('Start again does not start'));
    await page.close();
    return problems;
  }],
  ['a copy that the browser saved, midway or after the end, shows its dialogue, says what it is, and runs nothing',
   async (browser) => {
    const problems = [];
    const said = 'This is a copy of the page that the browser saved: it shows the dialogue as it was then, and ' +
                 'fluid does not run in it. To start fluid afresh, open the page that it was saved from.';
    for (const [when, answers, ended] of [['midway', ['10 4 n', '7'], false], ['after the end', ['10 4 y'], true]]) {
      const page = await open(browser);
      for (const answer of answers) {
        await page.keyboard.type(answer);
        await page.keyboard.press('Enter');
      }
      if (ended) {
        await until(page, () => /Press a key/.test(document.getElementById('status').textContent), 'the key wait');
        await page.keyboard.press('KeyK');
        await until(page, () => document.getElementById('start-again') !== null, 'the end');
      } else {
        await until(page, (n) => document.querySelectorAll('#transcript .echo').length === n, 'the answers', 4);
      }
      // "Save page as", complete: the document as it stands, its scripts too.
      const shown = await screenText(page);
      const copy = path.join(os.tmpdir(), `fluid-saved-${process.pid}.html`);
      fs.writeFileSync(copy, await page.evaluate(() => '<!DOCTYPE html>\n' + document.documentElement.outerHTML));
      await page.close();
      const opened = await newPage(browser);
      const errors = [];
      opened.on('pageerror', (e) => errors.push(String(e.message || e)));
      await opened.goto('file://' + copy);
      await new Promise((r) => setTimeout(r, 1000));
      const seen = await opened.evaluate(() => ({
        problem: document.getElementById('problem').textContent,
        shown: window.testShown(),
        fields: document.querySelectorAll('input').length,
        controls: document.querySelectorAll('#status button, #status a').length,
        running: typeof window.fluidRunning === 'function' && window.fluidRunning(),
      }));
      if (seen.problem !== said)
        problems.push(`${when}: says ${JSON.stringify(seen.problem)}`);
      if (seen.shown !== shown)
        problems.push(`${when}: shows ${JSON.stringify(seen.shown)}, saved ${JSON.stringify(shown)}`);
      if (seen.fields > 0 || seen.controls > 0 || seen.running)
        problems.push(`${when}: ${seen.fields} fields, ${seen.controls} controls, ${seen.running ? '' : 'not '}running`);
      if (errors.length > 0)
        problems.push(`${when}: ${errors.join('; ')}`);
      await opened.close();
      fs.rmSync(copy);
    }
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
      // (As before Chrome 90: a listener cannot be taken away by a signal.)
      ['no signal for listeners', null, () => {
        const add = EventTarget.prototype.addEventListener;
        EventTarget.prototype.addEventListener = function (type, listener, options) {
          return add.call(this, type, listener, options !== null && typeof options === 'object' ?
            {capture: options.capture, once: options.once, passive: options.passive} : options);
        };
      }, /too old/],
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
