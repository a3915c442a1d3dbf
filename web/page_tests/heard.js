// What a screen reader hears and what low vision needs: the fields' names, the
// focus ring in forced colours, and axe-core's rules.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {firefox, texts, banner, F, A, OUT, question, resultLine, exitQuestion, until, open, accessibleName,
       focusedName, finish, putIn, axeViolations, contrast, launch, removeProfile} = require('./harness.js');

module.exports = [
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
];
