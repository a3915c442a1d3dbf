// The page's first script, right after the first screen in its HTML: it runs
// as soon as that has arrived, long before the rest of the page (the
// program, most of its bytes) has on a slow network. Where no script may run
// (JavaScript turned off, or a Content-Security-Policy that allows no inline
// script, as a school's web server may send), it does not run, and the page
// stays as its HTML has it: the message #no-script says why, and the help
// and the first screen, which need scripts, stay hidden. Here it shows them
// and keeps what is typed or pasted in the first field, line by line, until
// the rest takes over (or, in a copy that the browser saved, shows it as
// saved: showSavedCopy). It hands over (early.js)
//   keys       how lines come of keys (keys.js), for every field
//   typed      the lines sent in the first field (lines), and end(), which
//              stops it sending them there
//   fail(why)  says in the page, in plain words, why fluid cannot run here,
//              in place of the dialogue and of the help about its fields
import {handOver} from './early.js';
import {Keys} from './keys.js';
import {kId, kStarted} from './names.js';
import * as kText from './texts.js';

// A copy that the browser saved shows the dialogue it holds, without its
// fields (their text is not saved), and says what it is; nothing of it
// runs (boot.js and page.js look for savedCopy).
function showSavedCopy() {
  document.getElementById(kId.transcript).querySelectorAll('input').forEach((field) => field.remove());
  document.getElementById(kId.problem).textContent = kText.savedCopy;
  handOver({savedCopy: true});
}

function takeFirstScreen() {
  performance.mark('fluid-first-prompt');  // for bench/page.js: the first question shown, typing kept
  document.getElementById(kId.noScript).hidden = true;
  document.getElementById(kId.help).hidden = false;
  const transcript = document.getElementById(kId.transcript);
  transcript.hidden = false;
  const field = transcript.querySelector('input');
  field.focus();

  const keys = Keys();
  const lines = [];
  handOver({
    keys,
    typed: {lines, end: keys.attach(field, (line) => lines.push(line))},
    fail(why) {
      document.getElementById(kId.problem).textContent = why;
      transcript.textContent = '';
      document.getElementById(kId.help).hidden = true;
    },
  });
}

if (document.documentElement.hasAttribute(kStarted))
  showSavedCopy();
else
  takeFirstScreen();
