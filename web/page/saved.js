// The saved text: the dialogue as a console shows it, for Save and Copy at
// the end. What the program wrote, and each line typed where a console
// echoes it, as it is typed. Lines given before the program first read
// (typed while it loaded, or kept from before a reload) are echoed where
// the program takes each, as if typed at its prompt; a line typed while
// some of those wait is echoed after them.
//
// Saved() gives one run's saved text, and offers
//   sent(line)      a line sent, or null for the end of the input
//   read()          the program reads
//   taken(line)     the program begins to read line
//   written(text)   the program wrote text
//   saveLink()      a link that saves the text as it is now, as fluid.txt
//   copyButton(status)  a button that copies it to the clipboard, saying
//                       how that went after itself, in status

import {kId} from './names.js';
import * as kText from './texts.js';

export function Saved() {
  let text = '';
  let unechoed = 0;   // how many lines at the head of the queue are not in text yet
  let begunReading = false;  // whether the program has read yet

  return {
    sent(line) {
      if (line === null)
        return;
      if (unechoed > 0 || !begunReading)
        ++unechoed;
      else
        text += line + '\n';
    },
    read() {
      begunReading = true;
    },
    taken(line) {
      if (unechoed > 0) {
        --unechoed;
        text += line + '\n';
      }
    },
    written(output) {
      text += output;
    },

    saveLink() {
      const link = document.createElement('a');
      link.id = kId.save;
      link.textContent = kText.save;
      link.download = kText.savedFile;
      link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
      // In Tab's order in Safari too, whose Tab skips links unless told
      // otherwise ("Press Tab to highlight each item" is off by default):
      // one with a tabindex of its own it does not skip.
      link.tabIndex = 0;
      return link;
    },

    // By the clipboard's API or, where a frame is not allowed that, by the
    // older copy command; or, where neither may copy, a word on what to do.
    copyButton(status) {
      const button = document.createElement('button');
      button.id = kId.copy;
      button.textContent = kText.copy;
      const copy = text;
      const said = document.createElement('span');
      button.addEventListener('click', async () => {
        let copied = false;
        try {
          await navigator.clipboard.writeText(copy);
          copied = true;
        } catch (e) {
          const area = document.createElement('textarea');
          area.value = copy;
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
        said.textContent = copied ? kText.copied : kText.cannotCopy;
        button.after(said);
      });
      return button;
    },
  };
}
