// The page's side of fluid: the dialogue as a document. What the program
// writes is text in #transcript, as a console shows it; each read that
// waits gets a native text field right after its prompt; a line sent with
// Enter stays in the transcript where it was typed, as a console's echo
// would. The browser does the editing, the wrapping, the zoom and what
// screen readers hear of a field; the page only moves lines between the
// fields and the program.
//
// Screen readers hear what the program wrote since it last waited as the
// name of the field that waits for the answer: the banner and the first
// question, a result and the question after it, a refused word's message and
// the question again, in the order written, in one utterance, however slow
// the machine. None of the program's output is put in a live region, so that
// nothing can be said out of turn or twice (only the page's own status is,
// "Press a key"), and a field's name never changes once it is made.
//
// Its parts, one concern a file, each with its own state, joined here by
// make-page.js in one script:
//   words.js         words and white space as the program reads them
//   transcript.js    the program's output, and the lines typed, as shown
//   field.js         the field that waits, and its keys
//   host.js          the program's console: its reads, its writes and the
//                    key wait at its end
//   kept.js          the lesson kept for a reload
//   saved.js         the dialogue as a console shows it, saved or copied
//   first-screen.js  the first screen, in the page's HTML before the
//                    program has loaded
// and first.js (how keys make lines, and what was typed while the rest
// loaded, as fluid.keys and fluid.early) and boot.js (the program's bytes,
// as fluid.program), which run before; first.js's fluid.fail says in the
// page why fluid cannot run. Each run of the program has parts of its own,
// made by newRun(); the listeners of a run go when the next one starts.

function main() {
  const transcript = document.getElementById('transcript');
  const status = document.getElementById('status');
  const firstScreen = FirstScreen(transcript);
  const template = firstScreen.field();
  const cannotStart = 'fluid cannot run here: this browser did not let it start, ' +
                      'because WebAssembly is turned off or blocked for this page. Ask whoever ' +
                      'looks after this computer to allow WebAssembly (and JavaScript) for this ' +
                      'page, or open it in another browser.';
  let run = null;  // the parts of the run of the program now

  // The parts of a new run of the program, on a page cleared for it.
  function newRun() {
    if (run)
      run.stop.abort();
    status.textContent = '';
    document.getElementById('problem').textContent = '';
    document.title = 'fluid';
    const stop = new AbortController();
    const parts = {status, saved: Saved()};
    const host = () => parts.host;
    parts.field = Field(template, {
      line: (line) => host().send(line),
      end: () => host().send(null),
      asking: () => host().asking(),
    }, stop.signal);
    parts.transcript = Transcript(transcript, parts.field.element);
    parts.kept = Kept(status, () => (parts.field.element() ? parts.field.element().value : ''), stop.signal);
    parts.firstScreen = firstScreen.begin(parts.transcript, parts.field);
    parts.host = Host(parts, stop.signal);
    return Object.assign(parts, {stop});
  }

  // Starts the program, with the lines kept from before a reload, and those
  // typed while it loaded.
  async function start() {
    const before = Kept.load();
    run = newRun();
    fluid.early.end();
    for (const line of before.lines) {
      if (line !== null)
        run.field.remember(line);
      run.host.send(line);
    }
    for (const line of fluid.early.lines.splice(0))
      run.field.send(line);
    run.kept.restoreKey(before.key);
    const field = run.field.element();
    if (before.draft !== '' && field.value === '')
      field.value = before.draft;
    await runProgram(run);
  }

  // Runs the program to its end, and says so; or says why it could not.
  async function runProgram(r) {
    let program;
    try {
      program = await createFluid(Object.assign({wasmBinary: fluid.program}, r.host.console));
    } catch (e) {
      r.host.ended();
      fluid.fail(cannotStart);
      return;
    }
    try {
      await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
    } catch (e) {
      fluid.fail('fluid stopped because of a fault of its own. Load the page again to start afresh.');
    }
    ended(r);
  }

  // The program has ended: its field goes, and the focus to Start again.
  function ended(r) {
    r.host.ended();
    r.field.remove();
    status.textContent = 'fluid has ended. ';
    const again = document.createElement('button');
    again.id = 'start-again';
    again.textContent = 'Start again';
    again.addEventListener('click', () => {
      Kept.forget();
      start();
    });
    status.append(again, ' ', r.saved.saveLink(), ' ', r.saved.copyButton(status));
    // A page that holds this one in a frame may allow it no downloads (a
    // sandbox), and the browser then says nothing: the copy reaches the
    // student all the same.
    if (window.top !== window.self)
      status.append(' Should no file come (the page that holds this one may allow no downloads), ' +
                    'copy the dialogue, and paste it where your work goes.');
    document.title = 'fluid (ended)';
    again.focus();
  }

  // For the tests: the transcript's text, line by line; what the program
  // wrote of it, without the lines typed; and whether the program runs.
  window.fluidScreen = () => transcriptLines(transcript).map((l) => l.screen).join('\n');
  // (A line that an answer ended has its break from the answer.)
  window.fluidOutput = () => transcriptLines(transcript).map(
      (l, i, all) => l.output + (i < all.length - 1 && !l.echoed ? '\n' : '')).join('');
  window.fluidRunning = () => run !== null && run.host.running();

  start();
}

main();
