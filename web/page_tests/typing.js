// Keys and fields: what sends a line, an input method's composition, typing
// with the focus elsewhere, the keyboard alone, Up and Down, and the key wait
// at the end.
'use strict';
const {only, firefox, banner, F, A, OUT, question, until, open, screenText, fieldValue, ctrl, finish, putIn,
       lesson, consoleTranscript, savedText} = require('./harness.js');

module.exports = [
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
];
