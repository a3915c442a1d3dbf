// The page's side of fluid: the dialogue as a document. What the program
// writes is text in #transcript, as a console shows it; each read that waits
// gets a native text field right after its prompt, named by that prompt; a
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
// several lines, or lines typed ahead, wait their turn, and each shows at
// the prompt that takes it. Screen readers hear each prompt once, as the
// name of the field that takes its answer; the lines the program writes,
// its results and messages, are put in the live region #spoken as they are
// written; what was typed is not said again.
'use strict';
(function () {
  const transcript = document.getElementById('transcript');
  const status = document.getElementById('status');
  const problem = document.getElementById('problem');
  const spoken = document.getElementById('spoken');

  // Says in the page, in plain words, why fluid cannot run here.
  function fail(why) {
    problem.textContent = why;
  }
  const askForWasm = 'Ask whoever looks after this computer to allow WebAssembly ' +
                     '(and JavaScript) for this page, or open it in another browser.';
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('fluid cannot run here: it needs WebAssembly, which this browser does not have ' +
         'or has turned off. ' + askForWasm);
    return;
  }

  const encoder = new TextEncoder();
  const kSayFirst = 300;  // ms from a change of the live region to a new field
  const kOldFieldStays = 300;  // ms that a field answered stays, hidden, after the new one
  let run = null;  // the state of the program running now, made afresh by start()

  // --- The transcript -----------------------------------------------------

  // Starts a new line of the transcript: a span that collects what is shown
  // up to the next line break.
  function newLine() {
    run.line = document.createElement('span');
    run.line.id = 'line-' + ++run.lines;
    run.lineHeard = 0;    // how much of it a screen reader has heard, as a field's name
    run.lineEchoed = false;
    transcript.insertBefore(run.line, run.field);
  }

  // Shows text at the end of the transcript (before the field), in a span
  // of the given class, if any; a line break ends the line.
  function show(text, className) {
    const parts = text.split('\n');
    parts.forEach((part, i) => {
      if (i > 0) {
        run.line.appendChild(document.createTextNode('\n'));
        lineEnded();
        newLine();
      }
      if (part === '')
        return;
      if (className) {
        const span = document.createElement('span');
        span.className = className;
        span.textContent = part;
        run.line.appendChild(span);
      } else {
        run.line.appendChild(document.createTextNode(part));
      }
    });
  }

  // A line is complete: what of it the program wrote, and no one has heard
  // yet, is said. A line that an answer ended was heard as the field's name
  // and typed by the person who hears it: it is not said again.
  function lineEnded() {
    if (run.lineEchoed)
      return;
    say(run.line.textContent.slice(run.lineHeard).replace(/\n$/, ''));
  }

  // What is to be said is collected over one write of the program's, and
  // put in the live region as one entry: a screen reader may take several
  // entries added at once in any order.
  function say(text) {
    if (text.trim() !== '')
      run.saying.push(text);
  }

  function sayCollected() {
    if (run.saying.length === 0)
      return;
    const entry = document.createElement('p');
    entry.textContent = run.saying.join('\n');
    run.saying = [];
    spoken.appendChild(entry);
    while (spoken.childNodes.length > 40)
      spoken.removeChild(spoken.firstChild);
    run.saidAt = performance.now();
  }

  // --- The field ------------------------------------------------------------

  // A new field at the end of the transcript, in place of the one there, with
  // what was typed in that one; named by the element whose id is `label`, or
  // else by `name`; focused.
  function newField(label, name) {
    const old = run.field;
    const field = document.createElement('input');
    field.type = 'text';
    field.autocomplete = 'off';
    field.spellcheck = false;
    field.setAttribute('autocapitalize', 'none');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('enterkeyhint', 'send');
    if (label)
      field.setAttribute('aria-labelledby', label);
    else
      field.setAttribute('aria-label', name || 'answer');
    field.addEventListener('keydown', onKeyDown);
    field.addEventListener('paste', onPaste);
    field.addEventListener('beforeinput', onBeforeInput);
    // The new field takes the focus before the old one goes, and that goes
    // a moment later: a screen reader told of the focused field's going
    // before it is told of the new focus (Orca, with Chromium) moves its
    // focus to the new field itself, and then does not say its name. Till
    // then the old one takes no room and shows nothing.
    transcript.appendChild(field);
    run.field = field;
    if (old) {
      field.value = old.value;
      field.setSelectionRange(old.selectionStart, old.selectionEnd);
      old.className = 'leaving';
      setTimeout(() => old.remove(), kOldFieldStays);
    }
    field.focus();
    if (old)
      old.disabled = true;
    return field;
  }

  // Takes the text at the field's caret in place of its selection, as typing
  // would; each line break in it sends the line it ends. The part after the
  // last one stays in the field, for more.
  function insert(text) {
    const field = run.field;
    const before = field.value.slice(0, field.selectionStart);
    const after = field.value.slice(field.selectionEnd);
    const lines = (before + text).split(/\r\n|\r|\n/);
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
    } else if (typeof event.data === 'string' && /[\r\n]/.test(event.data) && event.cancelable) {
      event.preventDefault();
      insert(event.data);
    }
  }

  function onKeyDown(event) {
    if (run.keyWaiter) {  // the key at the end: taken, not typed
      if (event.key !== 'Tab' && !['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) {
        event.preventDefault();
        takeKey();
      }
      return;
    }
    if (event.isComposing)
      return;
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

  // --- Between the fields and the program -------------------------------------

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
      const r = run.reader;
      run.reader = null;
      r(take(r.n));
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
      // The line where it was typed, with the line break that Enter made.
      const echo = document.createElement('span');
      echo.className = 'echo';
      echo.textContent = line + '\n';
      run.line.appendChild(echo);
      run.lineEchoed = true;
      lineEnded();
      newLine();
      run.taking = encoder.encode(line + '\n');
    }
    const bytes = run.taking.subarray(0, n);
    run.taking = run.taking.length > n ? run.taking.subarray(n) : null;
    return bytes;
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
        resolve(take(n));
        return;
      }
      // The program waits: a field after the prompt, named by it; what is
      // written of the line so far has been heard once it is the name. After
      // an empty line the prompt is the one asked last. Just after something
      // was put in the live region, the field waits a moment, so that a
      // screen reader says that first (it says a new focus at once, and the
      // live region 0.1 s after a change, with Orca), and the result comes
      // before the next question.
      if (window.fluidFirstPrompt === undefined)
        window.fluidFirstPrompt = performance.now();  // for bench/page.js: shown, and typing goes to the field
      run.lineHeard = run.line.textContent.length;
      if (run.line.textContent.trim() !== '')
        run.prompt = run.line.id;
      run.reader = resolve;
      run.reader.n = n;
      const prompt = run.prompt;
      const wait = kSayFirst - (performance.now() - run.saidAt);
      if (wait <= 0) {
        newField(prompt);
        return;
      }
      const reader = run.reader;
      setTimeout(() => {
        if (run.reader === reader)  // not answered yet by a line typed ahead
          newField(prompt);
      }, wait);
    }),
    fluidWrite: (fd, bytes) => {
      show((fd === 2 ? run.errorText : run.outputText).decode(bytes, {stream: true}),
           fd === 2 ? 'error' : null);
      sayCollected();
      return 0;
    },
    fluidKey: () => new Promise((resolve) => {
      run.keyWaiter = resolve;
      if (!run.field)
        newField(null);
      if (run.queue.length > 0 || run.field.value !== '') {  // typed ahead: that is the key
        run.field.value = '';
        takeKey();
        return;
      }
      status.textContent = 'Press a key to end fluid.';
    }),
    onAbort: (what) => fail('fluid stopped: ' + what + '. ' + askForWasm),
  };

  // A tap ends the key wait on a touch screen, where no key may be up.
  document.addEventListener('pointerdown', (event) => {
    if (run && run.keyWaiter && event.pointerType !== 'mouse')
      takeKey();
  });

  async function start() {
    transcript.textContent = '';
    status.textContent = '';
    spoken.textContent = '';
    document.title = 'fluid';
    run = {
      // The transcript
      field: null,       // the text field at its end, or null
      line: null,        // the span of the line being shown
      lines: 0,          // how many lines it has had: the last one's id is line-<lines>
      lineHeard: 0,      // how much of that line was heard as a field's name
      lineEchoed: false, // whether an answer ended that line
      prompt: null,      // the id of the line that asked last, which names the field
      // The input
      queue: [],         // lines sent and not yet read; null for the end of the input
      taking: null,      // the bytes of the line being read that are still to go
      reader: null,      // the program's read that waits for a line, or null
      keyWaiter: null,   // the program's wait for the key at the end, or null
      history: [],       // the lines sent in this run, for Up and Down
      recalled: 0,       // which of them the field shows; history.length for none
      draft: '',         // what was typed before Up was pressed
      // The live region
      saying: [],        // what one write of the program's gives to say
      saidAt: -Infinity, // when the live region last changed (performance.now())
      // The output
      outputText: new TextDecoder(),  // standard output's bytes as text
      errorText: new TextDecoder(),   // standard error's
      running: true,     // false once the program has ended
    };
    newLine();
    // A field from the start, focused while the page loads: a screen reader
    // that finds the focus in a field when the page has loaded stays with
    // it, where it would otherwise start reading the page aloud and take
    // the keys typed then for its own commands. The program's first read
    // puts the field for its prompt in its place.
    newField(null, 'fluid is starting');
    let program;
    try {
      program = await createFluid(host);
    } catch (e) {
      run.running = false;
      transcript.removeChild(run.field);
      fail('fluid cannot run here: this browser would not start its WebAssembly (' +
           (e && e.message ? e.message : e) + '). ' + askForWasm);
      return;
    }
    try {
      await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
    } catch (e) {
      fail('fluid stopped: ' + (e && e.message ? e.message : e) + '.');
    }
    ended();
  }

  // The program has ended: its field goes, and the focus to Start again.
  function ended() {
    run.running = false;
    if (run.field) {
      transcript.removeChild(run.field);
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

  // For the tests: the transcript's text; what the program wrote of it,
  // without the lines typed; and whether the program runs.
  window.fluidScreen = () => [...transcript.childNodes]
    .filter((n) => n.nodeName !== 'INPUT').map((n) => n.textContent).join('');
  window.fluidOutput = () => {
    const copy = transcript.cloneNode(true);
    copy.querySelectorAll('.echo, input').forEach((e) => e.remove());
    return copy.textContent;
  };
  window.fluidRunning = () => run !== null && run.running;

  start();
})();
