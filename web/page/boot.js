// Starts the rest of the page's script, once it has come (first.js keeps
// what is typed meanwhile): the program's loader and page.js's parts,
// packed in the page (unpack.js), unpacked and run. page.js unpacks the
// program itself.
import {handedOver} from './early.js';
import {kId} from './names.js';
import {kText} from './texts.js';
import {canUnpack, unpack} from './unpack.js';

const {fail} = handedOver();
if (!canUnpack()) {
  fail(kText.tooOld);
} else {
  unpack(kId.code).then((code) => {
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(code);
    document.body.appendChild(script);
  }, () => fail(kText.damaged));
}
