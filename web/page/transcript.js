// The transcript: what the program wrote, as a console shows it, in
// #transcript, a block per line, and each word typed where it was typed.
// A whole lesson costs the same a pass at its end as at its start: lines
// are blocks, in chunks of kChunkLines, so that a change lays out one line
// and one chunk, never the whole transcript; and a full chunk out of view
// settles to its text (settle), so that a lesson's passes cost what their
// text and few nodes do, not a block and its layout a line (bench/run
// measures what a pass leaves).
//
// Transcript(element) gives one run's transcript; the field that waits, an
// input element at the end of its line, stays there:
//   adopt(chunk)       goes on from the lines of chunk, the first screen
//   restart()          starts afresh, with nothing shown
//   show(text, class)  shows text, in a span of that class if any; a line
//                      break ends the line
//   reading()          a line typed begins to be read: its words show afresh
//   showTaken(text)    shows a word taken of it, with its blanks
//   showRestOfLine(t)  shows the rest of a line that the program did not read
//   takeUnheard()      the ids of what was written since the program last
//                      waited, for the name of the field that waits now; the
//                      question on the last line goes in a span of its own,
//                      and all of it counts as heard from then on
//   asked()            the text of the question asked last
//   line()             the line being shown, where the field goes

import {kClass, lineId, saidId} from './names.js';
import {isBlank, trimEnd} from './words.js';

const kChunkLines = 100;  // lines in a chunk of the transcript
const kNamedLines = 8;    // the most lines a field's name says: a pass and a message

// The field in a line, or in a chunk: the input element, if any.
const fieldIn = (node) => node.querySelector('input');

export function Transcript(element) {
  let chunk = null;     // the chunk of lines being filled
  let line = null;      // the line being shown
  let lines = 0;        // how many lines it has had: the last one's id is line-<lines>
  let heardLines = 0;   // the lines up to this one were heard, or typed
  let asked = '';       // the text of the question asked last
  let echo = null;      // where the words taken of the line being read show
  let echoBlanks = '';  // the blanks after the last of them

  // Starts a new line: a block that collects what is shown up to the next
  // line break, in the last chunk, or a new one.
  function newLine() {
    if (!chunk || chunk.childElementCount === kChunkLines) {
      if (chunk) {
        chunk.classList.add(kClass.full);  // laid out and painted only when seen
        settle(chunk.previousElementSibling);
      }
      chunk = document.createElement('div');
      chunk.className = kClass.chunk;
      element.appendChild(chunk);
    }
    line = document.createElement('div');
    line.className = kClass.line;
    line.id = lineId(++lines);
    chunk.appendChild(line);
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
  function settle(full) {
    if (!full || fieldIn(full))
      return;  // (a field that takes typing while a long paste goes on stays where it is)
    const blocks = [...full.children];
    let end = blocks.length;
    while (end > 0 && blocks[end - 1].textContent === '')
      --end;
    const settled = document.createDocumentFragment();
    let text = '';
    const endText = () => {
      if (text !== '')
        settled.append(text);
      text = '';
    };
    blocks.slice(0, end).forEach((block, i) => {
      if (i > 0)
        text += '\n';
      for (const node of [...block.childNodes]) {
        if (node.nodeType === Node.TEXT_NODE || (node.nodeName === 'SPAN' && !node.className)) {
          text += node.textContent;  // text, and what named a field
        } else if (node.nodeName === 'SPAN') {
          endText();
          settled.append(node);  // an answer, or an error
        }
      }
    });
    endText();
    settled.append(...blocks.slice(end));
    const next = full.nextElementSibling;
    full.remove();  // (an insertBefore in place is a no-op in Chromium)
    full.textContent = '';
    full.append(settled);
    element.insertBefore(full, next);
  }

  // Appends to the line being shown, before the field if it is there.
  function append(node) {
    line.insertBefore(node, fieldIn(line));
  }

  function show(text, className) {
    text.split('\n').forEach((part, i) => {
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
    if (line.textContent === '')
      append(document.createElement('br'));
    newLine();
  }

  return {
    adopt(screen) {
      chunk = screen;
      lines = chunk.childElementCount;
      line = chunk.lastElementChild;
      heardLines = lines;
      asked = line.firstElementChild.textContent;
    },

    restart() {
      element.textContent = '';
      chunk = null;
      lines = 0;
      heardLines = 0;
      asked = '';
      newLine();
    },

    show,

    // After the prompt that waits, the line ends after the word, as Enter
    // ends it at a console; where no new prompt waits, the word goes after
    // the word before it, on the same line.
    showTaken(text) {
      const shown = text.replace(/\n$/, '');
      const word = trimEnd(shown);
      if (echo && line.textContent === '') {
        echo.textContent += echoBlanks + word;
      } else {
        echo = document.createElement('span');
        echo.className = kClass.echo;
        echo.textContent = word;
        append(echo);
        heardLines = lines;  // typed by the one who hears it
        endLine();
      }
      echoBlanks = shown.slice(word.length);
    },

    // (Words after the exit question's answer: typed all the same, they show
    // with it.)
    showRestOfLine(text) {
      const rest = text.replace(/\n$/, '');
      if (echo && !isBlank(rest))
        echo.textContent += echoBlanks + trimEnd(rest);
    },

    // The lines begun since the program last waited, the last one, which the
    // answer will go on, in a span of its own so that the answer is no part
    // of it. None after a blank line, which the program does not answer (the
    // field is then named by the question asked last: by its text, for its
    // line may have settled meanwhile).
    takeUnheard() {
      const ids = [];
      for (let n = Math.max(heardLines + 1, lines - kNamedLines + 1); n < lines; ++n)
        ids.push(lineId(n));
      if (!isBlank(line.textContent)) {
        const said = document.createElement('span');
        said.id = saidId(line.id);
        const f = fieldIn(line);
        while (line.firstChild && line.firstChild !== f)
          said.appendChild(line.firstChild);
        line.insertBefore(said, line.firstChild);
        ids.push(said.id);
      }
      heardLines = lines;
      if (ids.length > 0)
        asked = document.getElementById(ids[ids.length - 1]).textContent;
      return ids;
    },

    // A new line being read: its words show afresh.
    reading() {
      echo = null;
    },

    asked: () => asked,
    line: () => line,
  };
}
