// The web page's figures for bench/run, in headless Chromium (puppeteer-core
// from web/):
//   bytes            its size
//   first_prompt_ms  the time from the start of loading to the first prompt
//                    shown with typing going to its field, over `loads` loads
//   ready_ms         the time from the start of loading to the program's
//                    first wait at that prompt, over the same loads
//   pass_ms          a whole lesson typed: the time of each of 2,100 passes
//                    ("1 1 n" and Enter, until the next field has the focus)
//   growth           over that lesson, what the page's processes (the
//                    renderers) hold in memory more at its end than after its
//                    first 100 passes, a pass (bytes; resident set, after a
//                    garbage collection); the DOM's nodes a pass; and the
//                    live objects of Blink's heap a pass (bytes), which is
//                    what the page itself keeps of a pass (the DOM, its
//                    style and layout): the rest is what the browser keeps
//                    around it, free space in its heaps and its caches
//   paste            a paste of 10,000 passes: the time until the last
//                    result shows, the longest frame meanwhile (the longest
//                    long animation frame, or task where those are not
//                    reported), and whether every result showed
//   echo_ms          with 2,000 passes in the transcript, the time from each
//                    of 30 keystrokes to the frame that shows it
//   node bench/page.js path/to/fluid.html [loads]     prints JSON
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '..', 'web', 'node_modules', 'puppeteer-core'));

// The page at its first prompt, with the longest frames and tasks noted in
// window.longest from the start.
async function open(browser, file) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.longest = 0;
    for (const type of ['long-animation-frame', 'longtask']) {
      try {
        new PerformanceObserver((list) => {
          for (const e of list.getEntries())
            window.longest = Math.max(window.longest, e.duration);
        }).observe({type, buffered: true});
      } catch (e) {
        // not reported by this browser
      }
    }
  });
  await page.goto('file://' + file);
  await page.waitForFunction(() => performance.getEntriesByName('fluid-ready').length > 0 &&
                             document.activeElement && document.activeElement.nodeName === 'INPUT' &&
                             document.activeElement.hasAttribute('aria-labelledby'));
  return page;
}

// Puts text in the focused field as a paste does.
function paste(page, text) {
  return page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.activeElement.dispatchEvent(
        new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  }, text);
}

// Waits until the program waits at a prompt again, with `passes` results
// shown (each pass is one line, "1 1 n", its three words each shown at its
// question).
function untilPasses(page, passes) {
  return page.waitForFunction((n) => {
    const field = document.activeElement;
    return field && field.nodeName === 'INPUT' && !field.disabled &&
           document.querySelectorAll('#transcript .echo').length >= 3 * n;
  }, {timeout: 600000, polling: 100}, passes);
}

// The resident set of the browser's renderer processes, in bytes, from
// /proc (Linux).
function rendererBytes(browser) {
  const root = browser.process().pid;
  const parent = (pid) => Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
  const under = (pid) => {
    for (let p = pid; p > 1; p = parent(p))
      if (p === root)
        return true;
    return false;
  };
  let bytes = 0;
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer') || !under(Number(pid)))
        continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      bytes += rss ? Number(rss[1]) * 1024 : 0;
    } catch (e) {
      // gone meanwhile
    }
  }
  return bytes;
}

// The live objects of Blink's garbage-collected heap (the DOM, its styles
// and its layout), from a memory dump of Chromium's memory-infra: for each
// renderer, by its process id.
async function blinkLive(browser) {
  const session = await browser.target().createCDPSession();
  const events = [];
  session.on('Tracing.dataCollected', (e) => events.push(...e.value));
  await session.send('Tracing.start', {
    traceConfig: {includedCategories: ['disabled-by-default-memory-infra'], memoryDumpConfig: {triggers: []}},
    transferMode: 'ReportEvents'});
  await session.send('Tracing.requestMemoryDump', {levelOfDetail: 'detailed'});
  const complete = new Promise((resolve) => session.once('Tracing.tracingComplete', resolve));
  await session.send('Tracing.end');
  await complete;
  await session.detach();
  const live = {};
  for (const e of events) {
    const dump = e.ph === 'v' && e.args && e.args.dumps && e.args.dumps.allocators;
    const objects = dump && dump['blink_gc/main/allocated_objects'];
    if (objects && objects.attrs.size)
      live[e.pid] = parseInt(objects.attrs.size.value, 16);
  }
  return live;
}

// What the page holds after a garbage collection: its renderers' bytes, the
// DOM's nodes, and Blink's live objects.
async function held(browser, page) {
  const session = await page.createCDPSession();
  await session.send('HeapProfiler.collectGarbage');
  await new Promise((r) => setTimeout(r, 500));
  const {nodes} = await session.send('Memory.getDOMCounters');
  await session.detach();
  return {bytes: rendererBytes(browser), nodes, live: await blinkLive(browser)};
}

// A lesson of kPasses passes typed one by one, a long one; what it holds is
// measured from pass kFrom on, over its last 2,000 passes.
const kPasses = 2100;
const kFrom = 100;
async function lesson(browser, file) {
  const page = await open(browser, file);
  const times = [];
  let from = null;
  for (let i = 0; i < kPasses; ++i) {
    if (i === kFrom)
      from = await held(browser, page);
    const start = Date.now();
    await page.evaluate(() => { window.answered = document.activeElement; });
    await page.keyboard.sendCharacter('1 1 n');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement !== window.answered &&
                               document.activeElement.nodeName === 'INPUT', {polling: 'raf'});
    times.push(Date.now() - start);
  }
  const end = await held(browser, page);
  await page.close();
  // The page's renderer: the one whose live objects grew most.
  const grew = (pid) => end.live[pid] - (from.live[pid] || 0);
  const pid = Object.keys(end.live).sort((a, b) => grew(b) - grew(a))[0];
  const passes = kPasses - kFrom;
  return {times, growth: {bytes_a_pass: (end.bytes - from.bytes) / passes,
                          nodes_a_pass: (end.nodes - from.nodes) / passes,
                          blink_live_a_pass: pid === undefined ? null : grew(pid) / passes}};
}

async function bigPaste(browser, file) {
  const page = await open(browser, file);
  await page.evaluate(() => { window.longest = 0; });
  const start = Date.now();
  await paste(page, '1 1 n\n'.repeat(10000));
  await untilPasses(page, 10000);
  const took = Date.now() - start;
  const results = await page.evaluate(() => document.getElementById('transcript').innerText.split('\n')
    .filter((l) => l.endsWith('output is 1.00')).length);
  const longest = await page.evaluate(() => window.longest);
  await page.close();
  return {ms: took, longest_frame_ms: longest, results};
}

async function echoes(browser, file) {
  const page = await open(browser, file);
  await paste(page, '1 1 n\n'.repeat(2000));
  await untilPasses(page, 2000);
  await page.evaluate(() => {
    window.echoes = [];
    document.activeElement.addEventListener('keydown', (e) => {
      const pressed = e.timeStamp;
      requestAnimationFrame(() => setTimeout(() => window.echoes.push(performance.now() - pressed), 0));
    });
  });
  for (let i = 0; i < 30; ++i) {
    await page.keyboard.press(i % 2 === 0 ? 'Digit7' : 'Backspace');
    await new Promise((r) => setTimeout(r, 50));
  }
  await page.waitForFunction(() => window.echoes.length === 30);
  const times = await page.evaluate(() => window.echoes);
  await page.close();
  return times;
}

(async () => {
  const file = path.resolve(process.argv[2]);
  const loads = Number(process.argv[3] || 20);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fluid-bench-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile],
  });
  const figures = {bytes: fs.statSync(file).size};
  try {
    const times = [];
    for (let i = 0; i < loads; ++i) {
      const page = await browser.newPage();
      await page.goto('file://' + file);
      // The page's marks of its first question on screen, typing going to
      // its field (web/page/first.js), and of the program's first wait there
      // (web/page/host.js).
      await page.waitForFunction(() => performance.getEntriesByName('fluid-ready').length > 0);
      times.push(await page.evaluate(() => ['fluid-first-prompt', 'fluid-ready'].map(
          (mark) => performance.getEntriesByName(mark)[0].startTime)));
      await page.close();
    }
    figures.first_prompt_ms = times.map((t) => t[0]).sort((a, b) => a - b);
    figures.ready_ms = times.map((t) => t[1]).sort((a, b) => a - b);
    if (process.env.PAGE_LESSON !== '0') {
      const typed = await lesson(browser, file);
      figures.pass_ms = typed.times;
      figures.growth = typed.growth;
      figures.paste = await bigPaste(browser, file);
      figures.echo_ms = await echoes(browser, file);
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(JSON.stringify(figures));
})();
