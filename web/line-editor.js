// The line editing of a terminal in canonical mode, as people expect of a
// command line, for the page's terminal: what is typed is kept and echoed
// until Enter sends it. It knows nothing of the page: it takes the data that
// xterm.js hands over (keys, and pasted text) and says what to write to the
// terminal, which lines are sent, and what to tell a screen reader.
//
//   const editor = new LineEditor({columns: 80});
//   editor.begin(column);   // a new line starts at this column of its row
//   const r = editor.feed(data);
//   // r.echo: text for the terminal; r.lines: lines sent (each ending in \n,
//   // but one ended by Ctrl-D); r.ended: Ctrl-D on an empty line; r.spoken:
//   // what was done, in words
//
// Keys: printable characters (and tab, which the program takes as white
// space) are inserted at the cursor; Left, Right, Home, End (and Ctrl-A,
// Ctrl-E) move it; Backspace and Delete erase one character, a whole one
// (outside the Basic Multilingual Plane too, with its combining marks); Up
// and Down recall earlier lines; Ctrl-U and Ctrl-C (and clear()) empty the line;
// Enter sends it; Ctrl-D sends it as it stands, or ends the input when it is
// empty. Every other escape sequence and control character is dropped, so
// that none reaches the program. Characters take one cell, two for wide
// ones, none for combining marks; the line wraps at the right edge, and the
// cursor is moved across rows with relative moves.
'use strict';

// Cells a character takes in the terminal: 0 for combining marks, 2 for
// East Asian wide and full-width characters and emoji, 1 for the rest.
function cellWidth(ch) {
  const c = ch.codePointAt(0);
  if ((c >= 0x300 && c <= 0x36f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff) ||
      (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe20 && c <= 0xfe2f) || c === 0x200d ||
      (c >= 0xfe00 && c <= 0xfe0f))
    return 0;
  if ((c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0x303e) || (c >= 0x3041 && c <= 0x33ff) ||
      (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xa000 && c <= 0xa4cf) ||
      (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
      (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1f64f) ||
      (c >= 0x1f900 && c <= 0x1f9ff) || (c >= 0x1fa70 && c <= 0x1faff) || (c >= 0x20000 && c <= 0x3fffd))
    return 2;
  return 1;
}

// How a character is written to the terminal: a tab as one blank.
function shown(ch) {
  return ch === '\t' ? ' ' : ch;
}

// How a character is said.
function said(ch) {
  return ch === ' ' ? 'space' : ch === '\t' ? 'tab' : ch;
}

const KEYS = {
  '\x1b[D': 'left', '\x1bOD': 'left', '\x1b[C': 'right', '\x1bOC': 'right',
  '\x1b[H': 'home', '\x1bOH': 'home', '\x1b[1~': 'home', '\x1b[7~': 'home',
  '\x1b[F': 'end', '\x1bOF': 'end', '\x1b[4~': 'end', '\x1b[8~': 'end',
  '\x1b[A': 'up', '\x1bOA': 'up', '\x1b[B': 'down', '\x1bOB': 'down',
  '\x1b[3~': 'delete',
  '\x01': 'home', '\x05': 'end', '\x15': 'clear', '\x7f': 'backspace', '\b': 'backspace',
  '\x03': 'clear',  // Ctrl-C: the page copies a selection; with none, the line is dropped
  '\r': 'enter', '\n': 'enter', '\x04': 'eof',
};

class LineEditor {
  constructor({columns = 80} = {}) {
    this.columns = columns;
    this.chars = [];    // the line, a character (code point) each
    this.cursor = 0;    // where in chars
    this.start = 0;     // the column where the line begins
    this.history = [];  // lines sent, without their \n
    this.recalled = -1; // which of them is shown, or -1 for the line typed
    this.typed = [];    // the line typed, while an earlier one is shown
    this.shownAt = 0;   // where the terminal's cursor is, in cells from the start of the line's first row
    this.wrapPending = false;  // it stands past the last column, the line ending there
  }

  // A new line starts at column of the cursor's row.
  begin(column) {
    this.chars = [];
    this.cursor = 0;
    this.recalled = -1;
    this.start = column;
    this.shownAt = column;
    this.wrapPending = column > 0 && column % this.columns === 0;  // the prompt filled its row
  }

  setColumns(columns) {
    this.columns = Math.max(1, columns);
  }

  get text() {
    return this.chars.join('');
  }

  isEmpty() {
    return this.chars.length === 0;
  }

  // The cell where character i begins (i = length: where the line ends),
  // counted from the start of the first row: a wide character that would
  // not fit at the end of a row begins the next one.
  cellOf(i) {
    let cell = this.start;
    for (let k = 0; k < i; ++k) {
      const w = cellWidth(this.chars[k]);
      if (w === 2 && cell % this.columns === this.columns - 1)
        cell += 1;
      cell += w;
    }
    return cell;
  }

  // Moves the terminal's cursor from where it is to cell.
  moveTo(cell) {
    const cols = this.columns;
    const fromRow = this.wrapPending ? this.shownAt / cols - 1 : Math.floor(this.shownAt / cols);
    const toRow = Math.floor(cell / cols);
    let out = '';
    if (toRow < fromRow)
      out += `\x1b[${fromRow - toRow}A`;
    else if (toRow > fromRow)
      out += `\x1b[${toRow - fromRow}B`;
    out += '\r';
    if (cell % cols > 0)
      out += `\x1b[${cell % cols}C`;
    this.shownAt = cell;
    this.wrapPending = false;
    return out;
  }

  // Writes the line from character i to its end, clears what was after it,
  // and puts the cursor where it belongs.
  redrawFrom(i) {
    let out = this.moveTo(this.cellOf(i));
    out += this.chars.slice(i).map(shown).join('');
    const end = this.cellOf(this.chars.length);
    this.shownAt = end;
    this.wrapPending = end > this.start && end % this.columns === 0 && i < this.chars.length;
    out += '\x1b[K\x1b[J';  // what an erased character leaves behind
    const at = this.cellOf(this.cursor);
    if (at !== end)
      out += this.moveTo(at);
    return out;
  }

  insert(ch) {
    this.chars.splice(this.cursor, 0, ch);
    this.cursor += 1;
    if (this.cursor === this.chars.length) {  // at the end: written as it is,
      // the terminal wrapping it as it must
      this.shownAt = this.cellOf(this.cursor);
      this.wrapPending = this.shownAt % this.columns === 0;
      return shown(ch);
    }
    return this.redrawFrom(this.cursor - 1);
  }

  // Characters from..to, with the combining marks after them, erased.
  erase(from, to) {
    while (to < this.chars.length && cellWidth(this.chars[to]) === 0)
      to += 1;
    const gone = this.chars.splice(from, to - from).join('');
    this.cursor = from;
    return {echo: this.redrawFrom(from), gone};
  }

  // Shows line in place of the one shown.
  replace(line) {
    this.chars = Array.from(line);
    this.cursor = this.chars.length;
    return this.redrawFrom(0);
  }

  // Takes the line off the screen, to let the program write there. Returns
  // what to write.
  hide() {
    if (this.chars.length === 0)
      return '';
    const out = this.moveTo(this.cellOf(0)) + '\x1b[K\x1b[J';
    return out;
  }

  // Shows the line again after what the program wrote, from column, the
  // cursor where it was in the line. Returns what to write.
  reshow(column) {
    const chars = this.chars;
    const cursor = this.cursor;
    this.begin(column);
    this.chars = chars;
    this.cursor = cursor;
    return this.redrawFrom(0);
  }

  // Empties the line. Returns what to write.
  clear() {
    this.recalled = -1;
    if (this.chars.length === 0)
      return '';
    this.chars = [];
    this.cursor = 0;
    return this.redrawFrom(0);
  }

  feed(data) {
    const result = {echo: '', lines: [], ended: false, spoken: []};
    const chars = Array.from(data);
    for (let i = 0; i < chars.length; ++i) {
      let key = chars[i];
      if (key === '\x1b') {  // an escape sequence, whole: ESC [ ... final, ESC O x
        let end = i + 1;
        if (chars[end] === '[') {
          end += 1;
          while (end < chars.length && !/[@-~]/.test(chars[end]))
            end += 1;
        } else if (chars[end] === 'O') {
          end += 1;
        }
        key = chars.slice(i, end + 1).join('');
        i = end;
      }
      this.key(key, result);
    }
    return result;
  }

  key(key, result) {
    const name = KEYS[key];
    if (name === undefined) {
      if (key.length === 1 || (key.codePointAt(0) > 0xffff && key.length === 2)) {
        if (key >= ' ' && key !== '\x7f' || key === '\t') {
          result.echo += this.insert(key);
          result.spoken.push(said(key));
        }
      }
      return;  // other control characters and sequences: dropped
    }
    switch (name) {
      case 'left':
        if (this.cursor > 0) {
          do
            this.cursor -= 1;
          while (this.cursor > 0 && cellWidth(this.chars[this.cursor]) === 0);
          result.echo += this.moveTo(this.cellOf(this.cursor));
        }
        return;
      case 'right':
        if (this.cursor < this.chars.length) {
          do
            this.cursor += 1;
          while (this.cursor < this.chars.length && cellWidth(this.chars[this.cursor]) === 0);
          result.echo += this.moveTo(this.cellOf(this.cursor));
        }
        return;
      case 'home':
        this.cursor = 0;
        result.echo += this.moveTo(this.cellOf(0));
        return;
      case 'end':
        this.cursor = this.chars.length;
        result.echo += this.moveTo(this.cellOf(this.cursor));
        return;
      case 'backspace':
        if (this.cursor > 0) {
          let from = this.cursor - 1;
          while (from > 0 && cellWidth(this.chars[from]) === 0)
            from -= 1;
          const {echo, gone} = this.erase(from, this.cursor);
          result.echo += echo;
          result.spoken.push('erased ' + said(gone));
        }
        return;
      case 'delete':
        if (this.cursor < this.chars.length) {
          const {echo, gone} = this.erase(this.cursor, this.cursor + 1);
          result.echo += echo;
          result.spoken.push('erased ' + said(gone));
        }
        return;
      case 'clear':
        if (this.chars.length > 0) {
          result.echo += this.clear();
          result.spoken.push('line cleared');
        }
        return;
      case 'up':
      case 'down': {
        if (this.history.length === 0)
          return;
        if (this.recalled === -1)
          this.typed = this.chars.slice();
        let next = this.recalled === -1 ? this.history.length : this.recalled;
        next += name === 'up' ? -1 : 1;
        if (next < 0)
          return;
        let line;
        if (next >= this.history.length) {
          this.recalled = -1;
          line = this.typed.join('');
        } else {
          this.recalled = next;
          line = this.history[next];
        }
        result.echo += this.replace(line);
        result.spoken.push(line === '' ? 'empty line' : line);
        return;
      }
      case 'enter': {
        const text = this.text;
        result.echo += this.endOfLine() + '\r\n';
        if (text !== '' && this.history[this.history.length - 1] !== text)
          this.history.push(text);
        result.lines.push(text + '\n');
        this.begin(0);
        return;
      }
      case 'eof':
        if (this.chars.length === 0) {
          result.ended = true;
        } else {
          result.lines.push(this.text);
          result.echo += this.endOfLine();
          this.begin(this.shownAt % this.columns);
        }
        return;
    }
  }

  // Moves the cursor to the end of the line, if it is not there.
  endOfLine() {
    const end = this.cellOf(this.chars.length);
    if (end === this.shownAt)
      return '';
    return this.moveTo(end);
  }
}

if (typeof module !== 'undefined')
  module.exports = {LineEditor, cellWidth};
