// Phones, zoom and print: a swipe and a tap, a view that changes size, a phone
// turned, 320 px with text spacing, the printed page.
'use strict';
const {firefox, banner, F, A, OUT, question, pass, until, open, screenText, fieldValue, putIn, textSpacing,
       overflow, lesson, chromiumOnly} = require('./harness.js');

module.exports = [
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
  ['zoomed in with two fingers, each new field comes into view with its question, the question\'s start first',
   chromiumOnly('only Chromium\'s protocol sets the page\'s scale', async (browser) => {
    const problems = [];
    const page = await open(browser, {width: 1280, height: 800});
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setPageScaleFactor', {pageScaleFactor: 4});  // 320 CSS px of the 1280
    await new Promise((r) => setTimeout(r, 300));
    for (const answer of ['10', '4', 'n', '123456789012345678901234567890']) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
      await until(page, () => document.activeElement.nodeName === 'INPUT' && document.activeElement.value === '',
                  'the next field');
      await new Promise((r) => setTimeout(r, 300));
      const box = await page.evaluate(() => {
        const field = document.activeElement;
        const question = document.getElementById(field.getAttribute('aria-labelledby').split(' ').pop());
        const q = question.getBoundingClientRect();
        const f = field.getBoundingClientRect();
        return {question: question.textContent, left: q.left, right: f.right, top: f.top, bottom: f.bottom,
                viewLeft: visualViewport.offsetLeft, viewRight: visualViewport.offsetLeft + visualViewport.width,
                viewTop: visualViewport.offsetTop, viewBottom: visualViewport.offsetTop + visualViewport.height};
      });
      // (A question and field wider than the view show from the question's
      // start; the view's edge is off by a pixel or so.)
      const fits = box.right - box.left <= box.viewRight - box.viewLeft;
      if (box.left < box.viewLeft - 2 || (fits && box.right > box.viewRight + 2) || box.top < box.viewTop - 2 ||
          box.bottom > box.viewBottom + 2)
        problems.push(`after ${answer}, ${JSON.stringify(box.question)} from ${box.left} and its field to ` +
                      `${box.right}, ${box.top} to ${box.bottom}; the view ${box.viewLeft} to ${box.viewRight}, ` +
                      `${box.viewTop} to ${box.viewBottom}`);
    }
    await page.close();
    return problems;
  })],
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
];
