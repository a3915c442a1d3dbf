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
// The program is given what a console would give it: each line sent, with
// its line break, byte for byte (a spreadsheet's row is one line, its cells
// words of it). Only the display is split per question: a line is handed
// out a word at a time, each with the blanks around it, and each word shows
// at the prompt that takes it; a word read while no new prompt waits (the
// rest of a line that the program drops after refusing a word) shows after
// the word before it, as a console shows the line typed. A paste of several
// lines, or lines typed ahead, wait their turn.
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
// one chunk, never the whole transcript; a full chunk out of view settles to
// its text (settle), so that what a pass leaves is little more than its
// text; and a long paste is taken in slices, so that the page paints and
// answers keys while the program works.
'use strict';
(function () {
  const transcript = document.getElementById('transcript');
  const status = document.getElementById('status');
  const problem = document.getElementById('problem');

  // Says in the page, in plain words, why fluid cannot run here.
  function fail(why) {
    problem.textContent = why;
    transcript.textContent = '';
    document.getElementById('help').hidden = true;  // about fields that are not there
  }
  const askForWasm = 'Ask whoever looks after this computer to allow WebAssembly ' +
                     '(and JavaScript) for this page, or open it in another browser.';
  const cannotStart = 'fluid cannot run here: this browser did not let it start, ' +
                      'because WebAssembly is turned off or blocked for this page. ' + askForWasm;
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail(cannotStart);
    return;
  }

  const keys = window.fluidKeys;  // first.js's
  const encoder = new TextEncoder();
  const kChunkLines = 100;     // lines in a chunk of the transcript
  const kNamedLines = 8;       // the most lines a field's name says: a pass and a message
  const kSliceMs = 8;          // the longest the program runs before the page paints again
  // The first screen as the page's HTML has it (boot.js), for each start.
  const firstScreen = transcript.firstElementChild.cloneNode(true);
  let loaded = true;  // whether the transcript is still the one the page loaded with
  let run = null;  // the state of the program running now, made afresh by start()

  // --- The transcript -------------------------------------------------------

  // Starts a new line of the transcript: a block that collects what is
  // shown up to the next line break, in the last chunk, or a new one.
  function newLine() {
    if (!run.chunk || run.chunk.childElementCount === kChunkLines) {
      if (run.chunk) {
        run.chunk.classList.add('full');  // laid out and painted only when seen
        settle(run.chunk.previousElementSibling);
      }
      run.chunk = document.createElement('div');
      run.chunk.className = 'chunk';
      transcript.appendChild(run.chunk);
    }
    run.line = document.createElement('div');
    run.line.className = 'line';
    run.line.id = 'line-' + ++run.lines;
    run.chunk.appendChild(run.line);
  }

  // A full chunk that has scrolled out of view still holds what it took to
  // show it: a block per line and its layout (boxes, line boxes, shaped
  // text), over 2 KB a line in Chromium, kept for the rest of the lesson.
  // Settled, it holds its text alone: its lines joined by line breaks (kept,
  // as white-space: pre-wrap keeps them, so that it shows and copies as
  // before), the spans that mark answers and errors, and, as blocks still,
  // the empty lines at its end (a line break that ends a block shows no
  // line). Put back in its place, it is laid out afresh only when it comes
  // into view again, at the height it last had (contain-intrinsic-size:
  // auto). The chunk settled is the one before the chunk just filled: out
  // of view as a rule, and no field's name is on its lines (a name says at
  // most kNamedLines lines, and they are kChunkLines or more above).
  function settle(chunk) {
    if (!chunk || chunk.contains(run.field))
      return;  // (a field that takes typing while a long paste goes on stays where it is)
    const lines = [...chunk.children];
    let end = lines.length;
    while (end > 0 && lines[end - 1].textContent === '')
      --end;
    const settled = document.createDocumentFragment();
    let text = '';
    const endText = () => {
      if (text !== '')
        settled.append(text);
      text = '';
    };
    lines.slice(0, end).forEach((line, i) => {
      if (i > 0)
        text += '\n';
      for (const node of [...line.childNodes]) {
        if (node.nodeType === Node.TEXT_NODE || (node.nodeName === 'SPAN' && !node.className)) {
          text += node.textContent;  // text, and what named a field
        } else if (node.nodeName === 'SPAN') {
          endText();
          settled.append(node);  // an answer, or an error
        }
      }
    });
    endText();
    settled.append(...lines.slice(end));
    const next = chunk.nextElementSibling;
    chunk.remove();  // (an insertBefore in place is a no-op in Chromium)
    chunk.textContent = '';
    chunk.append(settled);
    transcript.insertBefore(chunk, next);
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
  // it. Returns their ids: none after a blank line, which the program does
  // not answer (the field is then named by the question asked last, in
  // run.asked: by its text, for its line may have settled meanwhile).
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
      run.asked = document.getElementById(ids[ids.length - 1]).textContent;
    return ids;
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
    listen(field);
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
      old.remove();
    return field;
  }

  // The field's keys: lines sent as first.js has them sent (window.fluidKeys:
  // Enter, a paste, an on-screen keyboard's text), and Ctrl+D, Up and Down.
  function listen(field) {
    keys.attach(field, send);
    field.addEventListener('keydown', onKeyDown);
    field.addEventListener('input', keepFieldInView);  // after reading back
  }

  function onKeyDown(event) {
    if (run.keyWaiter || keys.composed())
      return;  // the key at the end is the document's to take
    const field = run.field;
    if (event.key === 'd' && event.ctrlKey && !event.altKey && !event.metaKey) {
      if (field.value === '') {  // the end of the input, as at a terminal
        event.preventDefault();
        queue(null);
      }
    } else if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && !event.altKey) {
      event.preventDefault();
      recall(event.key === 'ArrowUp' ? -1 : 1);
    } else if (!event.altKey && !event.metaKey && !event.shiftKey &&
               (((event.key === 'PageUp' || event.key === 'PageDown') && !event.ctrlKey) ||
                ((event.key === 'Home' || event.key === 'End') && event.ctrlKey))) {
      // The field is one line: these read back through the lesson, as on
      // the page's text, the focus staying in the field (Firefox leaves
      // them to the field, where they do nothing). Typing brings it back
      // into view.
      event.preventDefault();
      if (event.ctrlKey)
        window.scrollTo(0, event.key === 'Home' ? 0 : document.documentElement.scrollHeight);
      else
        window.scrollBy(0, (event.key === 'PageUp' ? -0.875 : 0.875) * window.innerHeight);
    }
  }

  // A view that changes size (a phone turned, an on-screen keyboard shown or
  // gone) keeps the field that waits in view, where it has the focus.
  function keepFieldInView() {
    if (run && run.field && document.activeElement === run.field)
      run.field.scrollIntoView({block: 'nearest'});
  }
  addEventListener('resize', keepFieldInView);
  if (window.visualViewport)
    visualViewport.addEventListener('resize', keepFieldInView);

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

  // The dialogue as a console shows it, for the saved text: what the program
  // wrote, and each line typed where a console echoes it, as it is typed.
  // Lines given before the program first read (typed while it loaded, or
  // kept from before a reload) are echoed where the program takes each, as
  // if typed at its prompt; a line typed while some of those wait is echoed
  // after them.
  function echo(line) {
    if (run.unechoed > 0 || !run.read)
      ++run.unechoed;
    else
      run.console += line + '\n';
  }

  // A line for the program, or null for the end of the input: echoed for
  // the saved text, and kept for a reload of the page.
  function queue(line) {
    if (line !== null)
      echo(line);
    run.queue.push(line);
    run.kept.lines.push(line);
    keepSoon();
    if (run.reader) {
      const {resolve, n} = run.reader;
      run.reader = null;
      run.sliceStart = performance.now();  // the program runs again from now
      resolve(take(n));
    }
  }

  // Up to n bytes of the line being read, or of the next line; null at the
  // end of the input. A line goes a word at a time (see isBlank), each shown
  // where the program takes it.
  function take(n) {
    if (!run.taking) {
      const line = run.queue.shift();
      if (line === null) {
        run.queue.unshift(null);  // the end stays
        return null;
      }
      if (run.unechoed > 0) {
        --run.unechoed;
        run.console += line + '\n';
      }
      run.taking = encoder.encode(line + '\n');
      run.echo = null;
    }
    const bytes = run.taking.subarray(0, Math.min(n, wordEnd(run.taking)));
    run.taking = bytes.length < run.taking.length ? run.taking.subarray(bytes.length) : null;
    showTaken(run.inputText.decode(bytes, {stream: true}));
    return bytes;
  }

  // White space as the program counts it (the C locale's, but for the line
  // break, which ends the line): what separates words.
  const isBlank = (b) => b === 0x20 || (b >= 0x09 && b <= 0x0d && b !== 0x0a);

  // Where the first word of bytes ends with the blanks after it: after the
  // line break too if only blanks come before it.
  function wordEnd(bytes) {
    let i = 0;
    while (i < bytes.length && isBlank(bytes[i]))
      ++i;
    while (i < bytes.length && !isBlank(bytes[i]) && bytes[i] !== 0x0a)
      ++i;
    while (i < bytes.length && isBlank(bytes[i]))
      ++i;
    return bytes[i] === 0x0a ? i + 1 : i;
  }

  // Shows a word taken, with its blanks, where it was typed: after the prompt
  // that waits (the line ends after it, as Enter ends it at a console), or,
  // where no new prompt waits, after the word before it on the same line.
  function showTaken(text) {
    const shown = text.replace(/\n$/, '');
    const word = shown.replace(/[ \t\v\f\r]+$/, '');
    if (run.echo && run.line.textContent === '') {
      run.echo.textContent += run.echoBlanks + word;
    } else {
      run.echo = document.createElement('span');
      run.echo.className = 'echo';
      run.echo.textContent = word;
      append(run.echo);
      run.heardLines = run.lines;  // typed by the one who hears it
      endLine();
    }
    run.echoBlanks = shown.slice(word.length);
  }

  // The rest of a line that the program did not read (words after the exit
  // question's answer): it was typed all the same, and shows with it.
  function showRestOfLine() {
    if (!run.taking)
      return;
    const rest = run.inputText.decode(run.taking).replace(/\n$/, '');
    if (run.echo && rest.trim() !== '')
      run.echo.textContent += run.echoBlanks + rest.replace(/[ \t\v\f\r]+$/, '');
    run.taking = null;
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
    run.kept.key = true;
    keepSoon();
    const k = run.keyWaiter;
    run.keyWaiter = null;
    status.textContent = '';
    k();
  }

  const host = {
    fluidRead: (n) => new Promise((resolve) => {
      run.read = true;
      const confirmed = confirmFirstScreen();
      if (run.taking || run.queue.length > 0) {
        takeSoon(n, resolve);
        return;
      }
      if (confirmed) {  // the program waits where the first screen's field does
        run.reader = {resolve, n};
        run.sliceStart = performance.now();
        performance.mark('fluid-ready');
        return;
      }
      // The program waits: a field after the prompt, named by what was
      // written since it last waited.
      run.reader = {resolve, n};
      run.sliceStart = performance.now();
      newField(unheard(), run.asked);
      if (performance.getEntriesByName('fluid-ready').length === 0)
        performance.mark('fluid-ready');  // for bench/page.js: the program's first wait
    }),
    fluidWrite: (fd, bytes) => {
      const text = (fd === 2 ? run.errorText : run.outputText).decode(bytes, {stream: true});
      run.console += text;
      if (run.expected !== null) {
        if (fd === 1 && run.expected.startsWith(text)) {
          run.expected = run.expected.slice(text.length);  // shown already
          return;
        }
        redrawFirstScreen();
      }
      show(text, fd === 2 ? 'error' : null);
    },
    fluidKey: () => new Promise((resolve) => {
      run.keyWaiter = resolve;
      showRestOfLine();
      if (!run.field)
        newField([], null);
      if (run.queue.length > 0 || run.field.value !== '' || run.kept.key) {  // typed ahead, or before a reload
        run.field.value = '';
        takeKey();
        return;
      }
      status.textContent = 'Press a key to end fluid.';
    }),
    onAbort: () => {},  // runProgram() says why, in words of its own
  };

  // The key at the end, wherever the focus is: any key but Tab and the
  // modifiers (which move around the page, or make a key of another). And
  // while the program asks, typing with the focus on the page's text (after
  // a click to read it, or Tab past the field) goes to the field that waits,
  // and the focus with it; in other controls it stays theirs.
  document.addEventListener('keydown', (event) => {
    if (!run || keys.composed())
      return;
    if (run.keyWaiter) {
      if (event.key !== 'Tab' && !['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) {
        event.preventDefault();
        takeKey();
      }
      return;
    }
    const typed = event.key === 'Enter' ||
                  (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey);
    if (!run.running || !run.field || !typed || !onText(document.activeElement))
      return;
    event.preventDefault();
    run.field.focus();
    if (event.key === 'Enter')
      enter();
    else
      run.field.setRangeText(event.key, run.field.selectionStart, run.field.selectionEnd, 'end');
  }, true);

  // Whether the focus is on the page itself, in no control: the transcript
  // (which Tab reaches, to read back through it by the keys that scroll)
  // counts as the page's text.
  function onText(element) {
    if (!element || element === document.body || element === document.documentElement)
      return true;
    const control = element.closest('button, a[href], input, select, textarea, [tabindex], summary');
    return !element.isContentEditable && (!control || control === transcript);
  }

  // The key's click or tap anywhere on the page but on a control ends the
  // wait too. A mouse's is taken as its button goes down, so that the page
  // does not move the focus after it: the focus goes to Start again, as
  // after a key. A finger's is taken only as a tap (a click), so that a
  // swipe to scroll does not end the program.
  function onControl(event) {
    return event.target.closest && event.target !== run.field &&
           event.target.closest('button, a, input:not([disabled]), select, textarea');
  }
  document.addEventListener('pointerdown', (event) => {
    if (!run || !run.keyWaiter || event.pointerType !== 'mouse' || onControl(event))
      return;
    event.preventDefault();
    takeKey();
  });
  document.addEventListener('click', (event) => {
    if (!run || !run.keyWaiter || onControl(event))
      return;
    takeKey();
  });

  // --- A reload ---------------------------------------------------------------
  //
  // The program gives the same dialogue for the same answers: so the answers
  // of this tab's run (and whether the key at the end was pressed) are kept
  // in sessionStorage, and after a reload given again to a fresh program,
  // which shows the dialogue as it was and waits where it waited. Start
  // again forgets them. They are kept in blocks of kKeptLines lines, each
  // under a key of its own (fluid-answers-0, fluid-answers-1, ...), and
  // fluid-answers says how many lines there are and whether the key was
  // pressed: a pass writes its own block again, not the whole lesson (which,
  // written whole each time, left Firefox a lesson's text to collect a pass).
  const kKept = 'fluid-answers';
  const kKeptLines = 100;
  const keptBlock = (b) => `${kKept}-${b}`;

  function kept() {
    try {
      const k = JSON.parse(sessionStorage.getItem(kKept));
      if (k && Number.isInteger(k.count) && k.count >= 0) {
        const lines = [];
        for (let b = 0; b * kKeptLines < k.count; ++b)
          lines.push(...JSON.parse(sessionStorage.getItem(keptBlock(b))));
        if (lines.length === k.count && lines.every((l) => l === null || typeof l === 'string'))
          return {lines, key: k.key === true, draft: typeof k.draft === 'string' ? k.draft : ''};
      }
    } catch (e) {
      // nothing kept, or no storage, or a block missing: a fresh run
    }
    return {lines: [], key: false, draft: ''};
  }

  // Keeps the answers once the page has done what it is doing: a paste of
  // many lines is written once, not once a line; the blocks from the one
  // that has changed on, then how many lines they hold (so that what is
  // kept stays whole should a write fail).
  function keepSoon() {
    if (run.keeping)
      return;
    run.keeping = true;
    const r = run;
    setTimeout(() => keep(r), 0);
  }

  // And at once as the page goes (a reload, or a tab that a phone may
  // close once hidden), with what is half typed in the field.
  function keep(r) {
    if (!r || r !== run)
      return;
    r.keeping = false;
    const lines = r.kept.lines;
    try {
      for (let b = Math.floor(r.keptCount / kKeptLines); b * kKeptLines < lines.length; ++b)
        sessionStorage.setItem(keptBlock(b), JSON.stringify(lines.slice(b * kKeptLines, (b + 1) * kKeptLines)));
      sessionStorage.setItem(kKept, JSON.stringify(
          {count: lines.length, key: r.kept.key, draft: r.field ? r.field.value : ''}));
      r.keptCount = lines.length;
    } catch (e) {
      // Said once, after what the status says (the key wait's "Press a
      // key", say), not in its place.
      if (!r.notKept)
        status.append((status.textContent ? ' ' : '') +
                      'This browser keeps nothing for this page: a reload starts fluid afresh.');
      r.notKept = true;
    }
  }
  addEventListener('pagehide', () => keep(run));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden')
      keep(run);
  });

  // Starts the program, with the answers kept from before a reload.
  async function start() {
    const before = kept();
    run = freshRun();
    adoptFirstScreen();
    for (const line of before.lines) {
      if (line !== null)
        run.history.push(line);
      queue(line);
    }
    for (const line of (window.fluidEarly || []).splice(0))  // sent while the program loaded
      send(line);
    run.recalled = run.history.length;
    run.kept.key = before.key;
    if (before.draft !== '' && run.field.value === '')
      run.field.value = before.draft;
    await runProgram();
  }

  // Starts the program afresh: what was kept is forgotten.
  function startAgain() {
    try {
      sessionStorage.removeItem(kKept);
      for (let b = 0; sessionStorage.getItem(keptBlock(b)) !== null; ++b)
        sessionStorage.removeItem(keptBlock(b));
    } catch (e) {
      // no storage: nothing was kept
    }
    start();
  }

  // The state of a new run of the program, on a page cleared for it.
  function freshRun() {
    status.textContent = '';
    problem.textContent = '';
    document.title = 'fluid';
    return {
      // The transcript
      chunk: null,       // the chunk of lines being filled
      line: null,        // the line being shown
      lines: 0,          // how many lines it has had: the last one's id is line-<lines>
      heardLines: 0,     // the lines up to this one were heard, or typed
      asked: '',         // the text of the question asked last
      field: null,       // the text field at its end, or null
      // The input
      queue: [],         // lines sent and not yet read; null for the end of the input
      taking: null,      // the bytes of the line being read that are still to go
      echo: null,        // where the words taken of that line show
      echoBlanks: '',    // the blanks after the last of them
      reader: null,      // the program's read that waits for a line, {resolve, n}, or null
      sliceStart: 0,     // when the program last began to run without the page painting
      keyWaiter: null,   // the program's wait for the key at the end, or null
      expected: null,    // the rest of the first screen, until the program has written it
      kept: {lines: [], key: false},  // what a reload gives again: the lines, null for the end
      keptCount: 0,      // how many of those lines are in sessionStorage
      keeping: false,    // whether they are to be kept soon
      notKept: false,    // whether keeping them failed
      console: '',       // the dialogue as a console shows it
      unechoed: 0,       // how many lines at the head of the queue are not in it yet (see echo)
      read: false,       // whether the program has read yet
      history: [],       // the lines sent in this run, for Up and Down
      recalled: 0,       // which of them the field shows; history.length for none
      draft: '',         // what was typed before Up was pressed
      // The output
      inputText: new TextDecoder(),   // the bytes handed out, as text again
      outputText: new TextDecoder(),  // standard output's bytes as text
      errorText: new TextDecoder(),   // standard error's
      running: true,     // false once the program has ended
    };
  }

  // --- The first screen -------------------------------------------------------
  //
  // The banner and the first question, with its field, are in the page's
  // HTML, shown and focused at the first paint, before the program has
  // loaded: what the program writes first only confirms them. Should it
  // write anything else, the page shows what it wrote instead.

  // Takes the first screen, the one the page loaded with or a fresh copy of
  // it, as the transcript so far: its field waits for the first answer.
  function adoptFirstScreen() {
    let chunk = transcript.firstElementChild;
    if (!loaded) {  // a start again
      transcript.textContent = '';
      chunk = transcript.appendChild(firstScreen.cloneNode(true));
    }
    loaded = false;
    run.chunk = chunk;
    run.lines = chunk.childElementCount;
    run.line = chunk.lastElementChild;
    run.heardLines = run.lines;
    run.asked = run.line.firstElementChild.textContent;
    run.expected = [...chunk.children].map((line) => line.textContent).join('\n');
    const field = run.line.querySelector('input');
    listen(field);
    if (window.fluidEndEarly)
      window.fluidEndEarly();
    run.field = field;
    if (document.activeElement !== field && onText(document.activeElement))
      field.focus();
  }

  // The program is about to read: if it wrote the whole first screen, and
  // nothing else, its field is the one that waits (true); else the page
  // shows what it wrote.
  function confirmFirstScreen() {
    if (run.expected === null)
      return false;
    if (run.expected !== '') {
      redrawFirstScreen();
      return false;
    }
    run.expected = null;
    return true;
  }

  // What the program wrote of the first screen, shown afresh in its place;
  // the field, with what was typed in it, waits for the program's read.
  function redrawFirstScreen() {
    const text = [...run.chunk.children].map((line) => line.textContent).join('\n');
    const written = text.slice(0, text.length - run.expected.length);
    run.expected = null;
    run.field.remove();
    transcript.textContent = '';
    run.chunk = null;
    run.lines = 0;
    run.heardLines = 0;
    run.asked = '';
    newLine();
    show(written, null);
  }

  // Runs the program to its end, and says so; or says why it could not.
  async function runProgram() {
    let program;
    try {
      program = await createFluid(Object.assign({wasmBinary: window.fluidProgram}, host));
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
    again.addEventListener('click', startAgain);
    status.appendChild(again);
    status.appendChild(document.createTextNode(' '));
    status.appendChild(saveLink());
    status.appendChild(document.createTextNode(' '));
    status.appendChild(copyButton());
    // A page that holds this one in a frame may allow it no downloads (a
    // sandbox), and the browser then says nothing: the copy reaches the
    // student all the same.
    if (window.top !== window.self)
      status.appendChild(document.createTextNode(
          ' Should no file come (the page that holds this one may allow no downloads), ' +
          'copy the dialogue, and paste it where your work goes.'));
    document.title = 'fluid (ended)';
    again.focus();
  }

  // The saved text on the clipboard, by the clipboard's API or, where a
  // frame is not allowed that, by the older copy command; or, where neither
  // may copy, a word on what to do.
  function copyButton() {
    const button = document.createElement('button');
    button.id = 'copy';
    button.textContent = 'Copy the dialogue';
    const text = run.console;
    const said = document.createElement('span');
    button.addEventListener('click', async () => {
      let copied = false;
      try {
        await navigator.clipboard.writeText(text);
        copied = true;
      } catch (e) {
        const area = document.createElement('textarea');
        area.value = text;
        area.setAttribute('readonly', '');
        status.appendChild(area);
        area.select();
        try {
          copied = document.execCommand('copy');
        } catch (e2) {
          copied = false;
        }
        area.remove();
        button.focus();
      }
      said.textContent = copied ? ' Copied.' :
          ' This browser may not copy here: select the dialogue above, copy it, and paste it where your work goes.';
      button.after(said);
    });
    return button;
  }

  // The dialogue as a text file, as a console shows it (see echo).
  function saveLink() {
    const link = document.createElement('a');
    link.id = 'save';
    link.textContent = 'Save the dialogue';
    link.download = 'fluid.txt';
    link.href = URL.createObjectURL(new Blob([run.console], {type: 'text/plain'}));
    return link;
  }

  // The transcript's lines, each as what it shows (screen), what the program
  // wrote of it (output: all but the answers) and whether an answer ended
  // it: from a line's block, or, in a settled chunk, from the text and spans
  // between two line breaks.
  function transcriptLines() {
    const lines = [];
    let line = null;
    const begin = () => lines.push(line = {screen: '', output: '', echoed: false});
    const add = (node) => {
      if (node.nodeType === Node.TEXT_NODE) {
        node.data.split('\n').forEach((part, i) => {
          if (i > 0)
            begin();
          line.screen += part;
          line.output += part;
        });
      } else if (node.classList.contains('echo')) {
        line.screen += node.textContent;
        line.echoed = true;
      } else if (node.nodeName !== 'INPUT') {
        node.childNodes.forEach(add);
      }
    };
    for (const chunk of transcript.children) {
      line = null;
      for (const node of chunk.childNodes) {
        if (node.classList && node.classList.contains('line')) {
          begin();
          node.childNodes.forEach(add);
          line = null;
        } else {
          if (!line)
            begin();
          add(node);
        }
      }
    }
    return lines;
  }

  // For the tests: the transcript's text, line by line; what the program
  // wrote of it, without the lines typed; and whether the program runs.
  window.fluidScreen = () => transcriptLines().map((l) => l.screen).join('\n');
  // (A line that an answer ended has its break from the answer.)
  window.fluidOutput = () => transcriptLines().map(
      (l, i, all) => l.output + (i < all.length - 1 && !l.echoed ? '\n' : '')).join('');
  window.fluidRunning = () => run !== null && run.running;

  start();
})();
