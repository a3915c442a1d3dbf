// The line editor under node, without a browser: keys fed to it, its echo
// played on a small model of a terminal, and the lines it sends and the
// screen it leaves compared with what a person expects.
//   node line_editor_test.js
'use strict';
const {LineEditor, cellWidth} = require('./line-editor.js');

// Enough of a terminal for the echo: printable characters (wide ones in two
// cells) with wrapping at the right edge, CR, LF, the cursor moves CSI A, B,
// C and D, and the erasures CSI K and CSI J.
class Screen {
  constructor(columns, rows) {
    this.columns = columns;
    this.rows = rows;
    this.cells = [];
    this.x = 0;
    this.y = 0;
    this.pending = false;  // the last column was written: the next character wraps
  }
  row(y) {
    while (this.cells.length <= y)
      this.cells.push([]);
    return this.cells[y];
  }
  write(text) {
    for (let i = 0; i < text.length;) {
      const ch = String.fromCodePoint(text.codePointAt(i));
      i += ch.length;
      if (ch === '\r') {
        this.x = 0;
        this.pending = false;
      } else if (ch === '\n') {
        this.y += 1;
        this.pending = false;
      } else if (ch === '\x1b' && text[i] === '[') {
        let end = i + 1;
        while (!/[@-~]/.test(text[end]))
          end += 1;
        const n = Number(text.slice(i + 1, end)) || 1;
        const final = text[end];
        i = end + 1;
        this.pending = false;
        if (final === 'A')
          this.y = Math.max(0, this.y - n);
        else if (final === 'B')
          this.y += n;
        else if (final === 'C')
          this.x = Math.min(this.columns - 1, this.x + n);
        else if (final === 'D')
          this.x = Math.max(0, this.x - n);
        else if (final === 'K')
          this.row(this.y).length = Math.min(this.row(this.y).length, this.x);
        else if (final === 'J') {
          this.row(this.y).length = Math.min(this.row(this.y).length, this.x);
          this.cells.length = Math.min(this.cells.length, this.y + 1);
        }
      } else {
        const w = cellWidth(ch);
        if (w === 0) {
          const r = this.row(this.y);
          r[Math.max(0, this.x - 1)] += ch;
          continue;
        }
        if (this.pending || this.x + w > this.columns) {
          this.x = 0;
          this.y += 1;
        }
        this.pending = false;
        const r = this.row(this.y);
        while (r.length < this.x)
          r.push(' ');
        r[this.x] = ch;
        if (w === 2)
          r[this.x + 1] = '';
        this.x += w;
        if (this.x === this.columns) {
          this.x = this.columns - 1;
          this.pending = true;
        }
      }
    }
  }
  text() {
    return this.cells.map((r) => r.join('').replace(/ +$/, '')).join('\n').replace(/\n+$/, '');
  }
}

const LEFT = '\x1b[D', RIGHT = '\x1b[C', HOME = '\x1b[H', END = '\x1b[F', UP = '\x1b[A', DOWN = '\x1b[B';
const DEL = '\x1b[3~', BS = '\x7f', ENTER = '\r', CTRL_U = '\x15', CTRL_D = '\x04';

// Each case: the prompt written before the line, the keys (each item one
// piece of data, as xterm.js hands it over), the lines sent, and the
// screen at the end.
const cases = [
  {name: 'typed and sent', keys: ['1', '0', ENTER], lines: ['10\n'], screen: 'f = 10'},
  {name: 'Left, then a character put in', keys: ['1', '2', LEFT, '3', ENTER], lines: ['132\n'], screen: 'f = 132'},
  {name: 'Right, Home and End', keys: ['a', 'b', HOME, 'x', RIGHT, 'y', END, 'z', ENTER],
   lines: ['xaybz\n'], screen: 'f = xaybz'},
  {name: 'the keys of other terminals', keys: ['a', '\x1bOD', 'b', '\x1b[1~', 'c', '\x1bOF', 'd', ENTER],
   lines: ['cbad\n'], screen: 'f = cbad'},
  {name: 'Delete, under the cursor', keys: ['1', '2', '3', HOME, DEL, ENTER], lines: ['23\n'], screen: 'f = 23'},
  {name: 'Backspace in the middle', keys: ['1', '2', '3', LEFT, BS, ENTER], lines: ['13\n'], screen: 'f = 13'},
  {name: 'Backspace after an emoji takes it whole', keys: ['1', '😀', BS, '0', ENTER], lines: ['10\n'],
   screen: 'f = 10'},
  {name: 'Left over an emoji', keys: ['😀', LEFT, '1', ENTER], lines: ['1😀\n'], screen: 'f = 1😀'},
  {name: 'a wide character erased', keys: ['中', '文', BS, ENTER], lines: ['中\n'], screen: 'f = 中'},
  {name: 'a combining mark goes with its letter', keys: ['e\u0301', BS, 'x', ENTER], lines: ['x\n'],
   screen: 'f = x'},
  {name: 'no escape sequence reaches the program',
   keys: ['1', '\x1bOP', '\x1b[15~', '\x1b[Z', '\x1b', '2', '\x1b[1;5C', ENTER], lines: ['12\n'],
   screen: 'f = 12'},
  {name: 'control characters are dropped', keys: ['1', '\x07', '\x00', '\x1a', '2', ENTER], lines: ['12\n'],
   screen: 'f = 12'},
  {name: 'a tab is white space for the program', keys: ['10\t4', ENTER], lines: ['10\t4\n'], screen: 'f = 10 4'},
  {name: 'Ctrl-U clears the line', keys: ['123', CTRL_U, '4', ENTER], lines: ['4\n'], screen: 'f = 4'},
  {name: 'Ctrl-D sends the line as it stands', keys: ['12', CTRL_D], lines: ['12'], screen: 'f = 12'},
  {name: 'Ctrl-D on an empty line ends the input', keys: [CTRL_D], lines: [], ended: true, screen: 'f ='},
  {name: 'Up and Down recall earlier lines', keys: ['1', ENTER, '2', ENTER, '3', UP, UP, UP, DOWN, ENTER],
   lines: ['1\n', '2\n', '2\n'], screen: 'f = 1\n2\n2'},
  {name: 'Down past the last brings back the line typed', keys: ['1', ENTER, '23', UP, DOWN, ENTER],
   lines: ['1\n', '23\n'], screen: 'f = 1\n23'},
  {name: 'pasted lines', keys: ['10\r4\ry\r'], lines: ['10\n', '4\n', 'y\n'], screen: 'f = 10\n4\ny'},
  // Ten columns: the prompt "f = " and twelve characters take two rows.
  {name: 'wrapped: Backspace back across the row', columns: 10,
   keys: ['abcdefghijkl', BS, BS, BS, BS, BS, BS, BS, ENTER], lines: ['abcde\n'], screen: 'f = abcde'},
  {name: 'wrapped: Home, and a character put in', columns: 10,
   keys: ['abcdefghijkl', HOME, 'X', ENTER], lines: ['Xabcdefghijkl\n'], screen: 'f = Xabcde\nfghijkl'},
  {name: 'wrapped: to the end of a row, then on', columns: 10,
   keys: ['abcdef', 'g', LEFT, RIGHT, 'h', ENTER], lines: ['abcdefgh\n'], screen: 'f = abcdef\ngh'},
  {name: 'wrapped: a wide character at the edge', columns: 10,
   keys: ['abcde', '中', BS, 'x', ENTER], lines: ['abcdex\n'], screen: 'f = abcdex'},
  {name: 'wrapped: Ctrl-U over two rows', columns: 10,
   keys: ['abcdefghijkl', CTRL_U, 'z', ENTER], lines: ['z\n'], screen: 'f = z'},
];

let failed = 0;
for (const c of cases) {
  const columns = c.columns || 80;
  const screen = new Screen(columns, 24);
  const editor = new LineEditor({columns});
  screen.write('f = ');
  editor.begin(screen.x);
  const lines = [];
  let ended = false;
  for (const data of c.keys) {
    const r = editor.feed(data);
    screen.write(r.echo);
    lines.push(...r.lines);
    ended = ended || r.ended;
    if (r.lines.length > 0 && editor.isEmpty())
      editor.begin(screen.x);
  }
  const problems = [];
  if (JSON.stringify(lines) !== JSON.stringify(c.lines))
    problems.push(`sent ${JSON.stringify(lines)}, not ${JSON.stringify(c.lines)}`);
  if (ended !== Boolean(c.ended))
    problems.push(ended ? 'ended the input' : 'did not end the input');
  if (screen.text() !== c.screen)
    problems.push(`screen:\n${screen.text()}\n--- expected:\n${c.screen}`);
  if (problems.length > 0) {
    failed += 1;
    console.error(`line editor: ${c.name}: FAILED\n  ${problems.join('\n  ')}`);
  } else {
    console.log(`line editor: ${c.name}: ok`);
  }
}

// What a screen reader is told.
{
  const editor = new LineEditor();
  editor.begin(4);
  const spoken = [];
  for (const data of ['1', ' ', '😀', BS, BS, '2', CTRL_U, '3', ENTER, UP])
    spoken.push(...editor.feed(data).spoken);
  const expected = ['1', 'space', '😀', 'erased 😀', 'erased space', '2', 'line cleared', '3', '3'];
  if (JSON.stringify(spoken) !== JSON.stringify(expected)) {
    failed += 1;
    console.error(`line editor: words for a screen reader: FAILED\n  ${JSON.stringify(spoken)}`);
  } else {
    console.log('line editor: words for a screen reader: ok');
  }
}
process.exitCode = failed ? 1 : 0;
