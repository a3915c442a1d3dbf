// The page in WebKit, the engine of Safari and of every browser on an iPad:
// WebKitGTK's WebKitWebDriver drives its MiniBrowser by W3C WebDriver (a
// client of its own below: puppeteer drives no WebKit), with Tab as
// Safari's default has it (links skipped). The checks that a WebDriver
// client can drive, on the set-up that page_test.js's share
// (page_tests/harness.js), the dialogue read from the DOM by the same
// readers.
//   xvfb-run -a -s '-screen 0 1280x1024x24' node webkit_test.js path/to/fluid.html
// Its status: 0 if every check passed, 1 if one failed, 2 if WebKit did not
// start.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');
const {pageFile, banner, F, OUT, question, pass, readers, serve, consoleTranscript} =
  require('./page_tests/harness.js');

const kMiniBrowser = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const kKey = {enter: '\uE007', tab: '\uE004'};

// A free port for the driver.
const freePort = () => new Promise((resolve) => {
  const server = net.createServer().listen(0, '127.0.0.1', () => {
    const {port} = server.address();
    server.close(() => resolve(port));
  });
});

// The browsers: MiniBrowser, and for a phone's width a bare WebKitGTK
// window (webkit-window.py).
const kBrowsers = {
  mini: {browserName: 'MiniBrowser', 'webkitgtk:browserOptions':
         {binary: kMiniBrowser, args: ['--automation', '--enable-tabs-to-links=false']}},
  window: {browserName: 'fluid-webkit-window', 'webkitgtk:browserOptions':
           {binary: path.join(__dirname, 'webkit-window.py'), args: ['--automation']}},
};

// One browser session: W3C WebDriver's commands that the checks use.
async function session(base, browser) {
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {method, headers: {'Content-Type': 'application/json'},
                                               body: body && JSON.stringify(body)});
    const {value} = await response.json();
    if (value && value.error)
      throw new Error(`${path}: ${value.error}: ${value.message}`);
    return value;
  };
  const {sessionId} = await call('POST', '/session', {capabilities: {alwaysMatch: kBrowsers[browser]}});
  const at = (path) => `/session/${sessionId}${path}`;
  const web = {
    go: (url) => call('POST', at('/url'), {url}),
    reload: () => call('POST', at('/refresh'), {}),
    // A function's body run in the page, with its arguments; the tests'
    // readers (testShown) are put in first.
    js: (body, ...args) => call('POST', at('/execute/sync'),
                                {script: `(${readers})(); return (${body})(...arguments);`, args}),
    keys: (text) => call('POST', at('/actions'), {actions: [{type: 'key', id: 'keys', actions:
      [...text].flatMap((c) => [{type: 'keyDown', value: c}, {type: 'keyUp', value: c}])}]}),
    click: async (selector) => {
      const element = await call('POST', at('/element'), {using: 'css selector', value: selector});
      await call('POST', at(`/element/${Object.values(element)[0]}/click`), {});
    },
    frame: async (selector) => {
      const id = selector === null ? null : await call('POST', at('/element'), {using: 'css selector', value: selector});
      await call('POST', at('/frame'), {id});
    },
    size: (width, height) => call('POST', at('/window/rect'), {width, height}),
    end: () => call('DELETE', at('')).catch(() => {}),
  };
  // Waits until test is true in the page (a test that throws is not).
  web.until = async (what, test, ...args) => {
    for (let waited = 0; waited < 10000; waited += 50) {
      try {
        if (await web.js(test, ...args))
          return;
      } catch (e) {
        // not yet: the page is still loading
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error('gave up waiting for ' + what);
  };
  web.ready = () => web.until('the first prompt', () => performance.getEntriesByName('fluid-ready').length > 0);
  web.shown = () => web.js(() => window.testShown());
  web.answer = async (...lines) => {
    for (const line of lines)
      await web.keys(line + kKey.enter);
  };
  return web;
}

const page = 'file://' + pageFile;
const worked = banner + pass('10', '4', '2.50') + 'y\n';

// Each check: its name, what it does with a session at the first prompt of
// the page (in MiniBrowser, unless a browser is named), and the problems
// found.
const checks = [
  ['the worked dialogue, typed, then a key; the focus on Start again', async (web) => {
    await web.answer('10', '4', 'y');
    await web.until('the key wait', () => /Press a key/.test(document.getElementById('status').textContent));
    await web.keys('k');
    await web.until('the end', () => document.activeElement.id === 'start-again');
    const shown = await web.shown();
    return shown === worked ? [] : ['shown: ' + JSON.stringify(shown)];
  }],
  ['a refused word, and the question again', async (web) => {
    await web.answer('abc');
    const expected = banner + `${F}abc\nfluid: not a number: abc\n${F}`;
    await web.until('the message', (t) => window.testShown() === t, expected).catch(() => {});
    const shown = await web.shown();
    return shown === expected ? [] : ['shown: ' + JSON.stringify(shown)];
  }],
  ['a paste of lines ending in CR LF, the last unfinished', async (web) => {
    await web.js((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                                                        cancelable: true}));
    }, '10\r\n4\r\nn\r\n7');
    const expected = banner + pass('10', '4', '2.50') + `n\n${F}`;
    await web.until('the pasted lines', (t) => window.testShown() === t, expected).catch(() => {});
    const [shown, field] = [await web.shown(), await web.js(() => document.activeElement.value)];
    return shown === expected && field === '7' ? [] : [`shown ${JSON.stringify(shown)}, the field ${JSON.stringify(field)}`];
  }],
  ['a click on the text, or Tab away, then typing goes to the field', async (web) => {
    await web.click('#line-1');
    await web.answer('10');
    await web.keys(kKey.tab);
    await web.answer('4');
    const expected = banner + `${F}10\n` + `input a = 4\n${OUT}2.50\n` + question;
    await web.until('the answers', (t) => window.testShown() === t, expected).catch(() => {});
    const shown = await web.shown();
    return shown === expected ? [] : ['shown: ' + JSON.stringify(shown)];
  }],
  ['a reload gives the dialogue as it was', async (web) => {
    await web.answer('10', '4', 'n');
    const expected = banner + pass('10', '4', '2.50') + `n\n${F}`;
    await web.until('the pass', (t) => window.testShown() === t, expected);
    await web.reload();
    await web.ready();
    const shown = await web.shown();
    return shown === expected ? [] : ['after the reload: ' + JSON.stringify(shown)];
  }],
  ['Save gives what a console shows, byte for byte; Tab reaches Save and Copy; Copy says how it went', async (web) => {
    const problems = [];
    const answers = ['10', '4', 'n', '1 3 y'];
    await web.answer(...answers);
    await web.until('the key wait', () => /Press a key/.test(document.getElementById('status').textContent));
    await web.keys('k');
    await web.until('the end', () => document.activeElement.id === 'start-again');
    const saved = await web.js(() => {
      const request = new XMLHttpRequest();  // (a blob: address, read at once)
      request.open('GET', document.getElementById('save').href, false);
      request.send();
      return request.responseText;
    });
    const console_ = await consoleTranscript(answers);
    if (saved !== console_)
      problems.push(`saved ${JSON.stringify(saved)}\n--- a console's: ${JSON.stringify(console_)}`);
    const order = [];
    for (let i = 0; i < 3; ++i) {
      order.push(await web.js(() => document.activeElement.id));
      await web.keys(kKey.tab);
    }
    if (order.join(' ') !== 'start-again save copy')
      problems.push('Tab goes ' + order.join(', '));
    await web.click('#copy');
    await web.until('what Copy says', () => document.getElementById('copy').nextSibling !== null &&
                    document.getElementById('copy').nextSibling.textContent !== '').catch(() => {});
    const said = await web.js(() => (document.getElementById('copy').nextSibling || {}).textContent);
    if (said !== ' Copied.' && !/may not copy here/.test(said))
      problems.push('Copy says ' + JSON.stringify(said));
    return problems;
  }],
  ['each new field is in view, whole, at 900 x 700', async (web) => {
    await web.size(900, 700);
    const problems = [];
    for (let i = 0; i < 12; ++i) {
      await web.answer('1 1 n');
      await web.until('the next field', (n) => document.querySelectorAll('#transcript .echo').length === 3 * n &&
                      document.activeElement.nodeName === 'INPUT', i + 1);
      await new Promise((r) => setTimeout(r, 100));
      const past = await web.js(() => document.activeElement.getBoundingClientRect().bottom - innerHeight);
      if (past > 1)
        problems.push(`after pass ${i + 1}, the field ends ${past} px below the view`);
    }
    return problems;
  }],
  ['on a phone (390 x 844), turned with an answer half typed and back: the field in view, the answer kept',
   async (web) => {
    const problems = [];
    await web.size(390, 844);
    await web.answer('10', '4', 'n', '1', '3', 'n', '5');
    await web.until('the answers', (n) => document.querySelectorAll('#transcript .echo').length === n, 7);
    await web.keys('12');
    for (const [width, height] of [[844, 390], [390, 844]]) {
      await web.size(width, height);
      await new Promise((r) => setTimeout(r, 300));
      const box = await web.js(() => {
        const r = document.activeElement.getBoundingClientRect();
        return {inner: [innerWidth, innerHeight], top: r.top, bottom: r.bottom, right: r.right,
                value: document.activeElement.value};
      });
      if (box.inner[0] !== width || box.top < 0 || box.bottom > box.inner[1] + 1 || box.right > box.inner[0] + 1 ||
          box.value !== '12')
        problems.push(`at ${width} x ${height}: ${JSON.stringify(box)}`);
    }
    return problems;
  }, 'window'],
  ['a strict Content-Security-Policy: the page says why fluid cannot run', async (web) => {
    const server = await serve({headers: {'Content-Security-Policy': "default-src 'self'"}});
    try {
      await web.go(server.url);
      await web.until('the page', () => document.readyState === 'complete');
      const shown = await web.js(() => ['#help', '#transcript', '#no-script'].filter((s) =>
        document.querySelector(s).getClientRects().length > 0).join(' '));
      return shown === '#no-script' ? [] : ['shown: ' + shown];
    } finally {
      server.close();
    }
  }],
  ['in a sandboxed frame, the dialogue goes to its end, and the end says to copy it', async (web) => {
    const server = await serve({frame: 'sandbox="allow-scripts"'});
    try {
      await web.go(server.url.replace('fluid.html', 'lesson.html'));
      await web.until('the frame', () => document.querySelector('iframe') !== null);
      await web.frame('iframe');
      await web.ready();
      await web.click('#transcript input');
      await web.answer('10', '4', 'y');
      await web.until('the key wait', () => /Press a key/.test(document.getElementById('status').textContent));
      await web.keys('k');
      await web.until('the end', () => document.getElementById('copy') !== null);
      const [shown, note] = [await web.shown(),
                             await web.js(() => document.getElementById('status').textContent)];
      const problems = [];
      if (shown !== worked)
        problems.push('shown: ' + JSON.stringify(shown));
      if (!/Should no file come/.test(note))
        problems.push('the end says ' + JSON.stringify(note));
      return problems;
    } finally {
      server.close();
    }
  }],
];

(async () => {
  if (!fs.existsSync(kMiniBrowser)) {
    console.error(`page, webkit: no MiniBrowser at ${kMiniBrowser} (Debian: webkit2gtk-driver)`);
    process.exit(2);
  }
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {stdio: 'ignore'});
  driver.on('error', (e) => {
    console.error(`page, webkit: WebKitWebDriver did not start: ${e.message}`);
    process.exit(2);
  });
  let failed = 0;
  try {
    await new Promise((r) => setTimeout(r, 500));
    for (const [name, check, browser = 'mini'] of checks) {
      let web;
      try {
        web = await session(`http://127.0.0.1:${port}`, browser);
      } catch (e) {
        console.error(`page, webkit: WebKit did not start: ${e.message}`);
        process.exitCode = 2;
        return;
      }
      let problems;
      try {
        await web.go(page);
        await web.ready();
        problems = await check(web);
      } catch (e) {
        problems = [String(e && e.stack || e)];
      } finally {
        await web.end();
      }
      if (problems.length === 0) {
        console.log(`page, webkit: ${name}: ok`);
      } else {
        failed += 1;
        console.error(`page, webkit: ${name}: FAILED\n  ` + problems.join('\n  '));
      }
    }
    process.exitCode = failed ? 1 : 0;
  } finally {
    driver.kill();
  }
})();
