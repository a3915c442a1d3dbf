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
// nothing can be said out of turn or twice; the page's own live regions are
// its status line (role=status: "Press a key", the end) and #problem
// (role=alert: why fluid cannot run, or stopped), and a field's name never
// changes once it is made.
//
// This is the entry of the page's script (make-page.js joins it and what it
// imports); first.js and boot.js run before it, first.js handing over how
// keys make lines and what was typed while the rest loaded (early.js). Each
// run of the program has parts of its own, made by newRun(); the listeners
// of a run go when the next one starts.
import createFluid from 'fluid-loader';  // the program's loader, Emscripten's (make-page.js)
import {handedOver} from './early.js';
import {FirstScreen} from './first-screen.js';
import {Host} from './host.js';
import {Kept} from './kept.js';
import {kId, kStarted} from './names.js';
import {Saved} from './saved.js';
import * as kText from './texts.js';
import {Transcript} from './transcript.js';
import {unpack} from './unpack.js';

function main() {
  const early = handedOver();
  if (early.savedCopy)
    return;  // the script that started the page the browser saved, saved with it
  document.documentElement.setAttribute(kStarted, '');
  const transcript = document.getElementById(kId.transcript);
  const status = document.getElementById(kId.status);
  const problem = document.getElementById(kId.problem);
  const programBytes = unpack(kId.program);
  const firstScreen = FirstScreen(transcript);
  const template = firstScreen.field();
  let run = null;  // the parts of the run of the program now

  // The parts of a new run of the program, on a page cleared for it.
  function newRun() {
    if (run)
      run.stop.abort();
    status.textContent = '';
    problem.textContent = '';
    document.title = kText.title;
    const stop = new AbortController();
    const saved = Saved();
    const shown = Transcript(transcript);
    // What is half typed: the text in the field that waits.
    const draft = () => {
      const field = transcript.querySelector('input');
      return field ? field.value : '';
    };
    const kept = Kept(status, draft, stop.signal);
    const host = Host({keys: early.keys, template, transcript: shown, firstScreen, kept, saved, status},
                      stop.signal);
    return {stop, saved, kept, host};
  }

  // Starts the program, with the lines kept from before a reload, and those
  // typed while it loaded.
  async function start() {
    const before = Kept.load();
    run = newRun();
    early.typed.end();
    const {field} = run.host;
    for (const line of before.lines) {
      if (line !== null)
        field.remember(line);
      run.host.send(line);
    }
    for (const line of early.typed.lines.splice(0))
      field.send(line);
    run.kept.restoreKey(before.key);
    const input = field.element();
    if (before.draft !== '' && input.value === '')
      input.value = before.draft;
    await runProgram(run);
  }

  // Runs the program to its end, and says so; or says why it could not.
  async function runProgram(r) {
    const cannot = (why) => {
      r.host.ended();
      early.fail(why);
    };
    let wasmBinary;
    try {
      wasmBinary = await programBytes;
    } catch (e) {
      cannot(kText.damaged);
      return;
    }
    let program;
    try {
      program = await createFluid(Object.assign({wasmBinary}, r.host.console));
    } catch (e) {
      cannot(kText.cannotStart);
      return;
    }
    // A fault of the page's own code while the program runs ends the run,
    // said once, the dialogue so far kept. One after the program has
    // waited is thrown outside of it (in a key's handler, a timer, or the
    // promise that wakes the program), and the program's promise would
    // never settle: the window hears of it.
    let faulted = false;
    const fault = () => {
      if (faulted || !r.host.running())
        return;
      faulted = true;
      problem.textContent = kText.fault;
      ended(r, '');  // (the fault's words are said, once, in #problem)
    };
    addEventListener('error', fault, {signal: r.stop.signal});
    addEventListener('unhandledrejection', fault, {signal: r.stop.signal});
    try {
      await program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
    } catch (e) {
      fault();
    }
    if (!faulted)
      ended(r, kText.ended);
  }

  // The run has ended, as words say: its field goes, and the focus to
  // Start again.
  function ended(r, words) {
    r.host.ended();
    r.host.field.remove();
    status.textContent = words;
    const again = document.createElement('button');
    again.id = kId.startAgain;
    again.textContent = kText.startAgain;
    again.addEventListener('click', () => {
      Kept.forget();
      start();
    });
    status.append(again, ' ', r.saved.saveLink(), ' ', r.saved.copyButton(status));
    // A page that holds this one in a frame may allow it no downloads (a
    // sandbox), and the browser then says nothing: the copy reaches the
    // student all the same.
    if (window.top !== window.self)
      status.append(kText.inFrame);
    document.title = kText.titleEnded;
    again.focus();
  }

  // For the tests' waits: whether the program runs.
  window.fluidRunning = () => run !== null && run.host.running();

  start();
}

main();
