// The program's host: the three functions of its console
// (src/console-web.cc), for one run:
//   fluidRead(n)       a Promise of up to n bytes of the line being read:
//                      its next word, with the blanks around it (wordEnd),
//                      and the line break, if only blanks are left before it;
//                      null at the end of the input
//   fluidWrite(fd, b)  shows standard output (1) or error (2)
//   fluidKey()         a Promise that settles when a key is pressed
//
// The program is given what a console would give it: each line sent, with
// its line break, byte for byte (a spreadsheet's row is one line, its cells
// words of it). Only the display is split per question: a line is handed
// out a word at a time, each with the blanks around it (wordEnd), and each
// word shows at the prompt that takes it; a word read while no new prompt
// waits (the rest of a line that the program drops after refusing a word)
// shows after the word before it, as a console shows the line typed. A
// paste of several lines, or lines typed ahead, wait their turn, and are
// taken in slices, so that the page paints and answers keys while the
// program works.
//
// The key at the end is any key but Tab and the modifiers (which move
// around the page, or make a key of another), wherever the focus is, or a
// click or tap on the page but on a control.
//
// Host(parts, signal) gives one run's host, its listeners gone once signal
// aborts, where parts are the page's keys (keys.js), the template of its
// fields, the first screen, the run's transcript, kept lesson and saved
// text, and status, the page's status line. It owns the run's field
// (field.js), which sends it the lines typed, and offers
//   console            the three functions above, for the program
//   field              the run's field
//   send(line)         a line for the program, or null for the end of the
//                      input
//   running()          whether the program runs
//   ended()            the program has ended
import {controlAt, Field} from './field.js';
import {kClass} from './names.js';
import * as kText from './texts.js';
import {wordEnd} from './words.js';

const kSliceMs = 8;  // the longest the program runs before the page paints again

export function Host({keys, template, firstScreen, transcript, kept, saved, status}, signal) {
  const encoder = new TextEncoder();
  const queue = [];       // lines sent and not yet read; null for the end of the input
  let taking = null;      // the bytes of the line being read that are still to go
  let reader = null;      // the program's read that waits for a line, {resolve, n}, or null
  let sliceStart = 0;     // when the program last began to run without the page painting
  let keyWaiter = null;   // the program's wait for the key at the end, or null
  let running = true;     // false once the program has ended
  const inputText = new TextDecoder();   // the bytes handed out, as text again
  const outputText = new TextDecoder();  // standard output's bytes as text
  const errorText = new TextDecoder();   // standard error's
  const field = Field(keys, template, {line: send, end: () => send(null), asking: () => running && !keyWaiter},
                      signal);
  const first = firstScreen.begin(transcript, field);

  // Up to n bytes of the line being read, or of the next line; null at the
  // end of the input.
  function take(n) {
    if (!taking) {
      const line = queue.shift();
      if (line === null) {
        queue.unshift(null);  // the end stays
        return null;
      }
      saved.taken(line);
      taking = encoder.encode(line + '\n');
      transcript.reading();
    }
    const bytes = taking.subarray(0, Math.min(n, wordEnd(taking)));
    taking = bytes.length < taking.length ? taking.subarray(bytes.length) : null;
    transcript.showTaken(inputText.decode(bytes, {stream: true}));
    return bytes;
  }

  // Lines that wait are taken at once, but after kSliceMs of work the page
  // gets its turn first: it paints, and takes keys.
  function takeSoon(n, resolve) {
    if (performance.now() - sliceStart < kSliceMs) {
      resolve(take(n));
      return;
    }
    setTimeout(() => {
      sliceStart = performance.now();
      resolve(take(n));
    }, 0);
  }

  function send(line) {
    saved.sent(line);
    queue.push(line);
    kept.line(line);
    if (reader) {
      const {resolve, n} = reader;
      reader = null;
      sliceStart = performance.now();  // the program runs again from now
      resolve(take(n));
    }
  }

  function takeKey() {
    kept.keyPressed();
    const k = keyWaiter;
    keyWaiter = null;
    status.textContent = '';
    k();
  }

  document.addEventListener('keydown', (event) => {
    if (!keyWaiter || keys.composed() || event.key === 'Tab' ||
        ['Shift', 'Control', 'Alt', 'Meta'].includes(event.key))
      return;
    event.preventDefault();
    takeKey();
  }, {capture: true, signal});

  // A mouse's click is taken as its button goes down, so that the page does
  // not move the focus after it: the focus goes to Start again, as after a
  // key. A finger's is taken only as a tap (a click), so that a swipe to
  // scroll does not end the program.
  const targetsControl = (event) => event.target !== field.element() && controlAt(event.target);
  document.addEventListener('pointerdown', (event) => {
    if (!keyWaiter || event.pointerType !== 'mouse' || targetsControl(event))
      return;
    event.preventDefault();
    takeKey();
  }, {signal});
  document.addEventListener('click', (event) => {
    if (!keyWaiter || targetsControl(event))
      return;
    takeKey();
  }, {signal});

  const programConsole = {
    fluidRead: (n) => new Promise((resolve) => {
      saved.read();
      const confirmed = first.confirmOrRedraw();
      if (taking || queue.length > 0) {
        takeSoon(n, resolve);
        return;
      }
      reader = {resolve, n};
      sliceStart = performance.now();
      if (confirmed) {  // the program waits where the first screen's field does
        performance.mark('fluid-ready');
        return;
      }
      // The program waits: a field after the prompt, named by what was
      // written since it last waited.
      field.make(transcript.takeUnheard(), transcript.asked(), transcript.line());
      if (performance.getEntriesByName('fluid-ready').length === 0)
        performance.mark('fluid-ready');  // for bench/page.js: the program's first wait
    }),
    fluidWrite: (fd, bytes) => {
      const text = (fd === 2 ? errorText : outputText).decode(bytes, {stream: true});
      saved.written(text);
      if (!first.written(fd, text))
        transcript.show(text, fd === 2 ? kClass.error : null);
    },
    fluidKey: () => new Promise((resolve) => {
      keyWaiter = resolve;
      if (taking)
        transcript.showRestOfLine(inputText.decode(taking));
      taking = null;
      const typed = field.element();
      if (queue.length > 0 || typed.value !== '' || kept.keyWasPressed()) {  // typed ahead, or before a reload
        typed.value = '';
        takeKey();
        return;
      }
      // Before what the status may say already (that nothing is kept).
      status.prepend(kText.pressKey + (status.textContent ? ' ' : ''));
    }),
    onAbort: () => {},  // runProgram() says why, in words of its own
  };

  return {
    console: programConsole,
    field,
    send,
    running: () => running,
    ended() {
      running = false;
    },
  };
}
