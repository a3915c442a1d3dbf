// The page's side of fluid: an xterm.js terminal that does what a terminal
// in canonical mode does, its line editing in line-editor.js (what is typed
// is echoed and edited until Enter sends it, Ctrl-D on an empty line ends
// the input, pasted lines are taken one by one, a pasted tab is white
// space), and the three functions through which the program's console
// reads, writes and waits for a key (src/console-web.cc).
//
// For everyone: Tab and Shift+Tab move the focus in and out of the terminal
// as on any page; the terminal fits the width and height it has, and the
// cursor is kept in view; when the program ends, the focus moves to "Start
// again". For screen readers, everything the program writes, and what is
// typed and erased, is also put in words in a live region, #spoken. That is
// on from the start: a page cannot tell whether a screen reader runs, the
// region is invisible to everyone else, and the check box turns it off.
'use strict';
(function () {
  const box = document.getElementById('terminal');
  const status = document.getElementById('status');
  const problem = document.getElementById('problem');
  const spoken = document.getElementById('spoken');
  const screenReader = document.getElementById('screen-reader');

  // Says in the page, in plain words, why fluid cannot run here.
  function fail(why) {
    problem.textContent = why;
    window.fluidProblem = why;
  }
  const askForWasm = 'Ask whoever looks after this computer to allow WebAssembly ' +
                     '(and JavaScript) for this page, or open it in another browser.';
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('fluid cannot run here: it needs WebAssembly, which this browser does not have ' +
         'or has turned off. ' + askForWasm);
    return;
  }

  const narrow = window.matchMedia('(max-width: 600px)').matches;
  const term = new Terminal({
    convertEol: true,  // the program's \n starts a new line, as a terminal's output does
    cursorBlink: true,
    fontSize: narrow ? 16 : 15,
    // Red for standard error, light enough on black to read (7:1).
    theme: {red: '#ff6b6b', brightRed: '#ff8a8a'},
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(box);
  const editor = new LineEditor({columns: term.cols});

  // The terminal takes the room it has, but never fewer than 20 columns
  // and 6 rows.
  function fitTerminal() {
    const size = fit.proposeDimensions();
    if (size && (size.cols !== term.cols || size.rows !== term.rows))
      term.resize(Math.max(20, size.cols), Math.max(6, size.rows));
    editor.setColumns(term.cols);
  }
  fitTerminal();
  window.addEventListener('resize', fitTerminal);

  // Scrolls the page so that the cursor's row is in the window.
  function keepCursorInView() {
    if (!running)
      return;
    const screen = term.element.querySelector('.xterm-screen').getBoundingClientRect();
    const rowHeight = screen.height / term.rows;
    const top = screen.top + term.buffer.active.cursorY * rowHeight;
    if (top < 0)
      window.scrollBy(0, top - rowHeight);
    else if (top + rowHeight > window.innerHeight)
      window.scrollBy(0, top + 2 * rowHeight - window.innerHeight);
  }

  // Tab and Shift+Tab are the page's, to move the focus; Ctrl+C (Cmd+C)
  // copies what is selected, and with nothing selected reaches the line
  // editor, which drops the line being typed.
  term.attachCustomKeyEventHandler((event) => {
    if (event.key === 'Tab')
      return false;
    if (event.type === 'keydown' && (event.ctrlKey || event.metaKey) && event.key === 'c' &&
        term.hasSelection()) {
      const text = term.getSelection();
      if (navigator.clipboard)
        navigator.clipboard.writeText(text).catch(() => {});
      window.fluidCopied = text;
      return false;
    }
    return true;
  });

  // What a screen reader is told, in the live region: one entry each.
  function say(text) {
    if (!screenReader.checked || text === '')
      return;
    const entry = document.createElement('p');
    entry.textContent = text;
    spoken.appendChild(entry);
    while (spoken.childNodes.length > 60)
      spoken.removeChild(spoken.firstChild);
  }
  let partial = '';      // the program's output since its last line break
  let partialSaid = false;
  let partialError = '';  // the same for standard error
  function sayOutput(fd, text) {
    const lines = ((fd === 2 ? partialError : partial) + text).split('\n');
    const rest = lines.pop();
    if (fd === 2) {
      partialError = rest;
    } else {
      partial = rest;
      partialSaid = false;
    }
    for (const line of lines)
      say(line);
  }
  // When the program waits, the prompt it waits at is said.
  function sayPrompt() {
    if (!partialSaid && partial !== '') {
      say(partial);
      partialSaid = true;
    }
  }
  screenReader.addEventListener('change', () => {
    if (screenReader.checked) {
      const row = term.buffer.active.getLine(term.buffer.active.baseY + term.buffer.active.cursorY);
      say(row ? row.translateToString(true) : partial);
    }
  });

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let typed = [];      // lines sent and not yet read: bytes, or null for the end of input
  let reader = null;   // the pending read: {n, resolve}
  let keyWaiter = null;  // resolves the pending key wait
  let running = false;
  let wroteSinceLine = true;  // the program wrote since the line being typed began

  function send(bytes) {
    typed.push(bytes);
    if (reader) {
      const r = reader;
      reader = null;
      r.resolve(take(r.n));
    }
  }

  // Up to n bytes of what was sent, or null at the end of input (which stays).
  function take(n) {
    const first = typed[0];
    if (first === null)
      return null;
    if (first.length <= n) {
      typed.shift();
      return first;
    }
    typed[0] = first.subarray(n);
    return first.subarray(0, n);
  }

  // What the program writes goes where the line being typed was, and the
  // line is shown again after it; keys wait until that is done, as the
  // editor must know where its line begins.
  let writing = 0;        // writes of the program's that xterm.js has not yet shown
  const waitingKeys = [];
  function programWrite(text) {
    const moved = !editor.isEmpty();
    writing += 1;
    term.write(editor.hide() + text, () => {
      if (moved)
        term.write(editor.reshow(term.buffer.active.cursorX));
      else
        wroteSinceLine = true;
      writing -= 1;
      keepCursorInView();
      while (writing === 0 && waitingKeys.length > 0)
        onKeys(waitingKeys.shift());
    });
  }

  term.onData((data) => {
    if (writing > 0 || waitingKeys.length > 0)
      waitingKeys.push(data);
    else
      onKeys(data);
  });

  function onKeys(data) {
    if (!running)
      return;
    if (keyWaiter) {  // the key at the end: taken, not echoed
      const k = keyWaiter;
      keyWaiter = null;
      k();
      return;
    }
    if (editor.isEmpty() && wroteSinceLine) {  // a new line begins after the prompt
      editor.begin(term.buffer.active.cursorX);
      wroteSinceLine = false;
    }
    const r = editor.feed(data);
    term.write(r.echo, keepCursorInView);
    for (const word of r.spoken)
      say(word);
    for (const line of r.lines)
      send(encoder.encode(line));
    if (r.ended)
      send(null);
  }

  const host = {
    fluidRead: (n) => new Promise((resolve) => {
      if (typed.length > 0) {
        resolve(take(n));
      } else {
        reader = {n, resolve};
        sayPrompt();
      }
    }),
    fluidWrite: (fd, bytes) => {
      const text = decoder.decode(bytes);
      programWrite(fd === 2 ? '\x1b[31m' + text + '\x1b[0m' : text);
      sayOutput(fd, text);
      return 0;
    },
    fluidKey: () => new Promise((resolve) => {
      if (typed.length > 0 || !editor.isEmpty() || waitingKeys.length > 0) {  // typed ahead: that is the key
        typed = [];
        waitingKeys.length = 0;
        term.write(editor.hide());
        editor.clear();
        resolve();
      } else {
        status.textContent = 'Press a key to end fluid.';
        say(status.textContent);
        keyWaiter = resolve;
      }
    }),
    onAbort: (what) => fail('fluid stopped: ' + what + '. ' + askForWasm),
  };

  async function start() {
    typed = [];
    reader = null;
    keyWaiter = null;
    partial = '';
    partialError = '';
    wroteSinceLine = true;
    editor.begin(0);
    term.reset();
    term.options.disableStdin = false;
    term.options.cursorBlink = true;
    status.textContent = '';
    document.title = 'fluid';
    running = true;
    let program;
    try {
      program = await createFluid(host);
    } catch (e) {
      running = false;
      fail('fluid cannot run here: this browser would not start its WebAssembly (' +
           (e && e.message ? e.message : e) + '). ' + askForWasm);
      return;
    }
    fitTerminal();
    term.focus();
    try {
      await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
    } catch (e) {
      fail('fluid stopped: ' + (e && e.message ? e.message : e) + '.');
    }
    ended();
  }

  // The program has ended: the terminal takes no more input and hides its
  // cursor, and the focus goes to Start again.
  function ended() {
    running = false;
    term.options.disableStdin = true;
    term.options.cursorBlink = false;
    term.write('\x1b[?25l');
    status.textContent = 'fluid has ended. ';
    const again = document.createElement('button');
    again.id = 'start-again';
    again.textContent = 'Start again';
    again.addEventListener('click', () => {
      start();
    });
    status.appendChild(again);
    document.title = 'fluid (ended)';
    again.focus();
    status.scrollIntoView({block: 'nearest'});
  }

  // For the tests: the terminal, and the text it shows, a line for each line
  // however many rows it wraps onto (without blanks at the ends of lines,
  // which a terminal does not tell from empty cells; a blank where a row
  // wraps is kept, or "output is" split there would read "outputis").
  window.fluidTerminal = term;
  window.fluidScreen = () => {
    const buffer = term.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) {
      const row = buffer.getLine(i);
      const text = row.translateToString(true);  // drops only empty cells
      if (row.isWrapped && lines.length > 0)
        lines[lines.length - 1] += text;
      else
        lines.push(text);
    }
    const trimmed = lines.map((line) => line.replace(/ +$/, ''));
    while (trimmed.length > 0 && trimmed[trimmed.length - 1] === '')
      trimmed.pop();
    return trimmed.join('\n');
  };
  window.fluidRunning = () => running;

  start();
})();
