// The page's side of fluid: the dialogue as a document. What the program
// writes is text in #transcript, as a console shows it, a block per line;
// each read that waits gets a native text field right after its prompt; a
// line sent with Enter stays in the transcript where it was typed, as a
// console's echo would. The browser does the editing, the wrapping, the
// zoom and what screen readers hear of a field; this script only moves lines
// between the fields and the program, through the three functions of the
// program's console (src/console-web.cc):
//   fluidRead(n)       a Promise of up to n bytes of the next line, or null
//                      at the end of the input
//   fluidWrite(fd, b)  shows standard output (1) or error (2)
//   fluidKey()         a Promise that settles when a key is pressed
//
// Lines are taken one at a time, at the read that asks for them: a paste of
// several lines (or of a spreadsheet's cells), or lines typed ahead, wait
// their turn, and each shows at the prompt that takes it.
//
// Screen readers hear what the program wrote since it last waited as the
// name of the field that waits for the answer: the banner and the first
// question, a result and the question after it, a refused word's message and
// the question again, in the order written, in one utterance, however slow
// the machine. None of the program's output is put in a live region, so that
// nothing can be said out of turn or twice (only the page's own status is,
// "Press a key"), and a field's name never changes once it is made.
//
// A whole lesson costs the same a pass at its end as at its start: lines are
// blocks, in chunks of kChunkLines, so that a change lays out one line and
// one chunk, never the whole transcript; and a long paste is taken in
// slices, so that the page paints and answers keys while the program works.
'use strict';
(function () {
  const transcript = document.getElementById('transcript');
  const status = document.getElementById('status');
  const problem = document.getElementById('problem');

  // Says in the page, in plain words, why fluid cannot run here.
  function fail(why) {
    problem.textContent = why;
  }
  const askForWasm = 'Ask whoever looks after this computer to allow WebAssembly ' +
                     '(and JavaScript) for this page, or open it in another browser.';
  const cannotStart = 'fluid cannot run here: this browser did not let it start, ' +
                      'because WebAssembly is turned off or blocked for this page. ' + askForWasm;
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail(cannotStart);
    return;
  }

  const encoder = new TextEncoder();
  const kChunkLines = 100;     // lines in a chunk of the transcript
  const kNamedLines = 8;       // the most lines a field's name says: a pass and a message
  const kSliceMs = 8;          // the longest the program runs before the page paints again
  const kFirstPrompt = 'fluid-first-prompt';  // the performance mark of the first question shown
  let run = null;  // the state of the program running now, made afresh by start()

  // --- The transcript -------------------------------------------------------

  // Starts a new line of the transcript: a block that collects what is
  // shown up to the next line break, in the last chunk, or a new one.
  function newLine() {
    if (!run.chunk || run.chunk.childElementCount === kChunkLines) {
      if (run.chunk)
        run.chunk.classList.add('full');  // laid out and painted only when seen
      run.chunk = document.createElement('div');
      run.chunk.className = 'chunk';
      transcript.appendChild(run.chunk);
    }
    run.line = document.createElement('div');
    run.line.className = 'line';
    run.line.id = 'line-' + ++run.lines;
    run.chunk.appendChild(run.line);
  }

  // Appends to the line being shown, before the field if it is there.
  function append(node) {
    run.line.insertBefore(node, run.field && run.field.parentNode === run.line ? run.field : null);
  }

  // Shows text at the end of the transcript, in a span of the given class,
  // if any; a line break ends the line.
  function show(text, className) {
    const parts = text.split('\n');
    parts.forEach((part, i) => {
      if (i > 0)
        endLine();
      if (part === '')
        return;
      if (className) {
        const span = document.createElement('span');
        span.className = className;
        span.textContent = part;
        append(span);
      } else {
        append(document.createTextNode(part));
      }
    });
  }

  // Ends the line being shown (an empty one keeps its height) and starts the
  // next.
  function endLine() {
    if (run.line.textContent === '')
      append(document.createElement('br'));
    newLine();
  }

  // What the program wrote since it last waited, for the name of the field
  // that waits now: the lines begun since then, the last one, which the
  // answer will go on, in a span of its own so that the answer is no part of
  // it. Returns their ids; after a blank line, which the program does not
  // answer, that of the question it asked last.
  function unheard() {
    const ids = [];
    for (let n = Math.max(run.heardLines + 1, run.lines - kNamedLines + 1); n < run.lines; ++n)
      ids.push('line-' + n);
    if (run.line.textContent.trim() !== '') {
      const said = document.createElement('span');
      said.id = run.line.id + '-said';
      while (run.line.firstChild && run.line.firstChild !== run.field)
        said.appendChild(run.line.firstChild);
      run.line.insertBefore(said, run.line.firstChild);
      ids.push(said.id);
    }
    run.heardLines = run.lines;
    if (ids.length > 0)
      run.asked = ids.slice(-1);
    return ids.length > 0 ? ids : run.asked;
  }

  // --- The field ------------------------------------------------------------

  // A new field at the end of `where` (the line being shown), in place of
  // the one there, with what was typed in that one; named by the elements
  // whose ids are given, or else by `name`; focused.
  function newField(ids, name, where = run.line) {
    const old = run.field;
    const field = document.createElement('input');
    field.type = 'text';
    field.autocomplete = 'off';
    field.spellcheck = false;
    field.setAttribute('autocapitalize', 'none');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('enterkeyhint', 'send');
    if (ids.length > 0)
      field.setAttribute('aria-labelledby', ids.join(' '));
    else
      field.setAttribute('aria-label', name || 'answer');
    field.addEventListener('keydown', onKeyDown);
    field.addEventListener('paste', onPaste);
    field.addEventListener('beforeinput', onBeforeInput);
    // The new field takes the focus first, and the old one goes at once,
    // unchanged: a screen reader told of the focused field's going before
    // it is told of the new focus (Orca, with Chromium) moves its focus to
    // the new field itself, and then does not say its name; one told of a
    // change to the old field after the new focus (Orca, with Firefox, for
    // a field disabled or left a moment) says the old field again.
    where.appendChild(field);
    run.field = field;
    if (old) {
      field.value = old.value;
      field.setSelectionRange(old.selectionStart, old.selectionEnd);
    }
    field.focus();
    if (old)
      (old.parentNode.classList.contains('starting') ? old.parentNode : old).remove();
    return field;
  }

  // Takes the text at the field's caret in place of its selection, as typing
  // would; each line break in it, or tab between a spreadsheet's cells,
  // sends the line or cell it ends. The part after the last one stays in the
  // field, for more.
  function insert(text) {
    const field = run.field;
    const before = field.value.slice(0, field.selectionStart);
    const after = field.value.slice(field.selectionEnd);
    const lines = (before + text).split(/\r\n|\r|\n|\t/);
    const last = lines.pop();
    for (const line of lines)
      send(line);
    field.value = last + after;
    field.setSelectionRange(last.length, last.length);
  }

  function onPaste(event) {
    const text = event.clipboardData && event.clipboardData.getData('text/plain');
    if (text == null)
      return;
    event.preventDefault();  // a field of one line would drop the line breaks
    insert(text);
  }

  // Text that an on-screen keyboard or an input method puts in at once, line
  // breaks and all.
  function onBeforeInput(event) {
    if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      event.preventDefault();
      enter();
    } else if (typeof event.data === 'string' && /[\r\n\t]/.test(event.data) && event.cancelable) {
      event.preventDefault();
      insert(event.data);
    }
  }

  function onKeyDown(event) {
    if (run.keyWaiter || event.isComposing)
      return;  // the key at the end is the document's to take
    const field = run.field;
    if (event.key === 'Enter') {
      event.preventDefault();
      enter();
    } else if (event.key === 'd' && event.ctrlKey && !event.altKey && !event.metaKey) {
      if (field.value === '') {  // the end of the input, as at a terminal
        event.preventDefault();
        queue(null);
      }
    } else if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && !event.altKey) {
      event.preventDefault();
      recall(event.key === 'ArrowUp' ? -1 : 1);
    }
  }

  function enter() {
    const line = run.field.value;
    run.field.value = '';
    send(line);
  }

  // Up and Down: the lines sent earlier in this run, and back to what was
  // being typed.
  function recall(step) {
    const h = run.history;
    if (run.recalled === h.length)
      run.draft = run.field.value;
    const to = Math.min(h.length, Math.max(0, run.recalled + step));
    if (to === run.recalled)
      return;
    run.recalled = to;
    run.field.value = to === h.length ? run.draft : h[to];
    run.field.setSelectionRange(run.field.value.length, run.field.value.length);
  }

  // --- Between the fields and the program -----------------------------------

  // A line the person sent: kept for Up, and given to the program at its
  // next read, or now if a read waits.
  function send(line) {
    run.history.push(line);
    run.recalled = run.history.length;
    queue(line);
  }

  function queue(line) {
    run.queue.push(line);
    if (run.reader) {
      const {resolve, n} = run.reader;
      run.reader = null;
      resolve(take(n));
    }
  }

  // Up to n bytes of the line being read, or of the next line, which then
  // shows at the prompt that takes it; null at the end of the input.
  function take(n) {
    if (!run.taking) {
      const line = run.queue.shift();
      if (line === null) {
        run.queue.unshift(null);  // the end stays
        return null;
      }
      // The line where it was typed, after the prompt, and the line break
      // that Enter made.
      const echo = document.createElement('span');
      echo.className = 'echo';
      echo.textContent = line;
      append(echo);
      run.heardLines = run.lines;  // typed by the one who hears it
      endLine();
      run.taking = encoder.encode(line + '\n');
    }
    const bytes = run.taking.subarray(0, n);
    run.taking = run.taking.length > n ? run.taking.subarray(n) : null;
    return bytes;
  }

  // Lines that wait are taken at once, but after kSliceMs of work the page
  // gets its turn first: it paints, and takes keys.
  function takeSoon(n, resolve) {
    const now = performance.now();
    if (now - run.sliceStart < kSliceMs) {
      resolve(take(n));
      return;
    }
    const r = run;
    setTimeout(() => {
      r.sliceStart = performance.now();
      resolve(take(n));
    }, 0);
  }

  function takeKey() {
    const k = run.keyWaiter;
    run.keyWaiter = null;
    status.textContent = '';
    k();
  }

  const host = {
    fluidRead: (n) => new Promise((resolve) => {
      if (run.taking || run.queue.length > 0) {
        takeSoon(n, resolve);
        return;
      }
      // The program waits: a field after the prompt, named by what was
      // written since it last waited.
      run.reader = {resolve, n};
      run.sliceStart = performance.now();
      newField(unheard());
      // The first question on screen, typing going to its field: for
      // bench/page.js, which times the page's start by it.
      if (performance.getEntriesByName(kFirstPrompt).length === 0)
        performance.mark(kFirstPrompt);
    }),
    fluidWrite: (fd, bytes) => {
      show((fd === 2 ? run.errorText : run.outputText).decode(bytes, {stream: true}),
           fd === 2 ? 'error' : null);
    },
    fluidKey: () => new Promise((resolve) => {
      run.keyWaiter = resolve;
      if (!run.field)
        newField([], null);
      if (run.queue.length > 0 || run.field.value !== '') {  // typed ahead: that is the key
        run.field.value = '';
        takeKey();
        return;
      }
      status.textContent = 'Press a key to end fluid.';
    }),
    onAbort: () => {},  // runProgram() says why, in words of its own
  };

  // The key at the end, wherever the focus is: any key but Tab and the
  // modifiers (which move around the page, or make a key of another), or a
  // click or tap anywhere on the page but on a control.
  document.addEventListener('keydown', (event) => {
    if (!run || !run.keyWaiter || event.isComposing)
      return;
    if (event.key !== 'Tab' && !['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) {
      event.preventDefault();
      takeKey();
    }
  }, true);
  document.addEventListener('pointerdown', (event) => {
    if (!run || !run.keyWaiter)
      return;
    if (event.target.closest && event.target.closest('button, a, input:not([disabled]), select, textarea') &&
        event.target !== run.field)
      return;
    // Taken here, so that the page does not move the focus after it: the
    // focus goes to Start again, as after a key.
    event.preventDefault();
    takeKey();
  });

  // Starts the program afresh, on a cleared page.
  async function start() {
    run = freshRun();
    showStarting();
    await runProgram();
  }

  // The state of a new run of the program, on a page cleared for it.
  function freshRun() {
    transcript.textContent = '';
    status.textContent = '';
    problem.textContent = '';
    document.title = 'fluid';
    return {
      // The transcript
      chunk: null,       // the chunk of lines being filled
      line: null,        // the line being shown
      lines: 0,          // how many lines it has had: the last one's id is line-<lines>
      heardLines: 0,     // the lines up to this one were heard, or typed
      asked: [],         // the id of the line of the question asked last
      field: null,       // the text field at its end, or null
      // The input
      queue: [],         // lines sent and not yet read; null for the end of the input
      taking: null,      // the bytes of the line being read that are still to go
      reader: null,      // the program's read that waits for a line, {resolve, n}, or null
      sliceStart: 0,     // when the program last began to run without the page painting
      keyWaiter: null,   // the program's wait for the key at the end, or null
      history: [],       // the lines sent in this run, for Up and Down
      recalled: 0,       // which of them the field shows; history.length for none
      draft: '',         // what was typed before Up was pressed
      // The output
      outputText: new TextDecoder(),  // standard output's bytes as text
      errorText: new TextDecoder(),   // standard error's
      running: true,     // false once the program has ended
    };
  }

  // The transcript's first line, and a field focused while the program
  // loads.
  function showStarting() {
    newLine();
    // A field from the start, focused while the page loads: a screen reader
    // that finds the focus in a field when the page has loaded stays with
    // it, where it would otherwise start reading the page aloud and take
    // the keys typed then for its own commands. The program's first read
    // puts the field for its prompt in its place. It stands apart from the
    // lines, which name the fields that come after it.
    const starting = document.createElement('div');
    starting.className = 'starting';
    transcript.appendChild(starting);
    newField([], 'fluid is starting', starting);
  }

  // Runs the program to its end, and says so; or says why it could not.
  async function runProgram() {
    let program;
    try {
      program = await createFluid(host);
    } catch (e) {
      run.running = false;
      transcript.textContent = '';
      fail(cannotStart);
      return;
    }
    try {
      await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
    } catch (e) {
      fail('fluid stopped because of a fault of its own. Load the page again to start afresh.');
    }
    ended();
  }

  // The program has ended: its field goes, and the focus to Start again.
  function ended() {
    run.running = false;
    if (run.field) {
      run.field.remove();
      run.field = null;
    }
    status.textContent = 'fluid has ended. ';
    const again = document.createElement('button');
    again.id = 'start-again';
    again.textContent = 'Start again';
    again.addEventListener('click', start);
    status.appendChild(again);
    document.title = 'fluid (ended)';
    again.focus();
  }

  // For the tests: the transcript's text, line by line; what the program
  // wrote of it, without the lines typed; and whether the program runs.
  const lineText = (line, keep) => [...line.childNodes]
    .filter((n) => n.nodeName !== 'INPUT' && keep(n)).map((n) => n.textContent).join('');
  const lines = () => [...transcript.querySelectorAll('.line')];
  window.fluidScreen = () => lines().map((l) => lineText(l, () => true)).join('\n');
  // (A line that an answer ended has its break from the answer.)
  window.fluidOutput = () => lines().map((l, i, all) => {
    const echoed = l.querySelector('.echo') !== null;
    return lineText(l, (n) => !(n.classList && n.classList.contains('echo'))) +
           (i < all.length - 1 && !echoed ? '\n' : '');
  }).join('');
  window.fluidRunning = () => run !== null && run.running;

  start();
})();
