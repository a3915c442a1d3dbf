// Starts the rest of the page's script, once it has come (first.js keeps
// what is typed meanwhile): the program's loader and page.js's parts,
// packed in the page (unpack.js), unpacked and run, in a browser that has
// what they need. page.js unpacks the program itself.
import {handedOver} from './early.js';
import {kId} from './names.js';
import * as kText from './texts.js';
import {canUnpack, unpack} from './unpack.js';

// Whether listeners may be given a signal that takes them away, as every
// part of a run's are (Chrome 90, Firefox 86, Safari 15): an older browser
// would keep the listeners of a run that has ended, and answer each key
// twice after Start again.
function listenersTakeSignals() {
  let read = false;
  const options = {
    get signal() {
      read = true;
      return undefined;
    },
  };
  const none = () => {};
  addEventListener('fluid-test', none, options);
  removeEventListener('fluid-test', none);
  return read;
}

const {fail, savedCopy} = handedOver();
if (savedCopy) {
  // The controls at the end, as saved, do nothing in the copy.
  document.getElementById(kId.status).textContent = '';
} else if (!canUnpack() || !listenersTakeSignals()) {
  fail(kText.tooOld);
} else {
  unpack(kId.code).then((code) => {
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(code);
    document.body.appendChild(script);
  }, () => fail(kText.damaged));
}
