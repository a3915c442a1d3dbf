// The page's side of fluid: an xterm.js terminal that does what a terminal
// in canonical mode does (it echoes what is typed, Backspace edits the line,
// Enter sends it, Ctrl-D on an empty line ends the input, pasted lines are
// taken one by one), and the three functions through which the program's
// console reads, writes and waits for a key.
'use strict';
(function () {
  const term = new Terminal({
    rows: 24,
    cols: 80,
    convertEol: true,  // the program's \n starts a new line, as a terminal's output does
    cursorBlink: true,
  });
  term.open(document.getElementById('terminal'));
  const status = document.getElementById('status');
  const screenReader = document.getElementById('screen-reader');
  screenReader.addEventListener('change', () => {
    term.options.screenReaderMode = screenReader.checked;
    term.focus();
  });

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let typed = [];      // lines sent and not yet read: bytes, or null for the end of input
  let line = '';       // the line being typed
  let reader = null;   // the pending read: {n, resolve}
  let keyWaiter = null;  // resolves the pending key wait
  let running = false;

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

  term.onData((data) => {
    if (!running)
      return;
    if (keyWaiter) {  // the key at the end: taken, not echoed
      const k = keyWaiter;
      keyWaiter = null;
      k();
      return;
    }
    for (const ch of data) {
      if (ch === '\r' || ch === '\n') {
        term.write('\r\n');
        send(encoder.encode(line + '\n'));
        line = '';
      } else if (ch === '\x7f' || ch === '\b') {
        if (line.length > 0) {
          line = line.slice(0, -1);
          term.write('\b \b');
        }
      } else if (ch === '\x04') {  // Ctrl-D: sends the line as it stands, or ends the input
        if (line.length === 0)
          send(null);
        else
          send(encoder.encode(line));
        line = '';
      } else if (ch >= ' ') {
        line += ch;
        term.write(ch);
      }
    }
  });

  const host = {
    fluidRead: (n) => new Promise((resolve) => {
      if (typed.length > 0)
        resolve(take(n));
      else
        reader = {n, resolve};
    }),
    fluidWrite: (fd, bytes) => {
      const text = decoder.decode(bytes);
      term.write(fd === 2 ? '\x1b[31m' + text + '\x1b[0m' : text);
    },
    fluidKey: () => new Promise((resolve) => {
      if (typed.length > 0 || line.length > 0) {  // typed ahead: that is the key
        typed = [];
        line = '';
        resolve();
      } else {
        status.textContent = 'Press a key to end fluid.';
        keyWaiter = resolve;
      }
    }),
  };

  async function start() {
    typed = [];
    line = '';
    reader = null;
    keyWaiter = null;
    term.reset();
    status.textContent = '';
    running = true;
    term.focus();
    const program = await createFluid(host);
    await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
    running = false;
    status.textContent = 'fluid has ended. ';
    const again = document.createElement('button');
    again.id = 'start-again';
    again.textContent = 'Start again';
    again.addEventListener('click', start);
    status.appendChild(again);
    document.title = 'fluid (ended)';
  }

  // For the tests: the terminal, and the text it shows (without blanks at
  // the ends of rows, which a terminal does not tell from empty cells).
  window.fluidTerminal = term;
  window.fluidScreen = () => {
    const buffer = term.buffer.active;
    const rows = [];
    for (let i = 0; i < buffer.length; ++i)
      rows.push(buffer.getLine(i).translateToString(true).replace(/ +$/, ''));
    while (rows.length > 0 && rows[rows.length - 1] === '')
      rows.pop();
    return rows.join('\n');
  };
  window.fluidRunning = () => running;

  start();
})();
