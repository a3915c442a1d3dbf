// Writes the self-contained page, fluid.html: page.html with, in place of
// its markers,
//   the first screen   what the program writes before it first waits (the
//                      banner and the first question), with the question's
//                      field, so that they show, focused, at the first paint
//   first.js           the script that shows the first screen and keeps
//                      what is typed there, as soon as it has arrived
//   boot.js            the small script that starts the rest
//   the code           the program's loader (fluid.js) and the page's script
//                      (page.js and its parts, kParts, joined in one
//                      function, in strict mode), gzipped, in base64
//   the program        fluid.wasm, gzipped, in base64
// gzip, because the page is downloaded whole and its parts shrink to about
// half (the browser's own DecompressionStream undoes it); zlib's gzip header
// holds no time or name, so the same parts give the same bytes.
//   node make-page.js path/to/fluid.js out.html
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [fluidJs, out] = process.argv.slice(2);
const web = __dirname;
const read = (file) => fs.readFileSync(file, 'utf8');
const packed = (bytes) => zlib.gzipSync(bytes, {level: 9}).toString('base64');
// The page's script, page.js last, which starts it.
const kParts = ['words.js', 'transcript.js', 'field.js', 'host.js', 'kept.js', 'saved.js', 'first-screen.js',
                'page.js'];

// What the program writes before its first read, from the program itself.
async function firstScreen() {
  const createFluid = require(path.resolve(fluidJs));
  const written = [];
  let first;
  const read = new Promise((resolve) => { first = resolve; });
  const program = await createFluid({
    wasmBinary: fs.readFileSync(fluidJs.replace(/\.js$/, '.wasm')),
    fluidRead: () => {
      first(Buffer.concat(written).toString('utf8'));
      return new Promise(() => {});  // and no more: the program waits for ever
    },
    fluidWrite: (fd, bytes) => { written.push(Buffer.from(bytes)); },
    fluidKey: () => new Promise(() => {}),
  });
  program.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
  return read;
}

// A script of web/ as the page holds it: without its comments (whole lines,
// and those after a statement's end) and its indentation, which the files
// keep for their readers. Within a script in the page, "</script" would end
// it early; "<\/script" means the same.
const stripped = (file) => read(path.join(web, file)).replace(/^[ \t]*\/\/.*\n/gm, '')
  .replace(/([;{,])[ \t]+\/\/ .*$/gm, '$1').replace(/^[ \t]+/gm, '');
const inline = (file) => stripped(file).replace(/<\/script/g, '<\\/script');

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The transcript's first chunk as the page's script makes it: a block per
// line, the last, the question, in a span that names the field after it
// with the lines before it. Its field is the one definition of a field:
// the page's script makes every other as a copy of it.
function screenHtml(text) {
  const lines = text.split('\n');
  const question = lines.pop();
  const ids = lines.map((_, i) => `line-${i + 1}`);
  const said = `line-${lines.length + 1}`;
  return '<div class="chunk">' +
    lines.map((line, i) => `<div class="line" id="${ids[i]}">${line === '' ? '<br>' : escape(line)}</div>`).join('') +
    `<div class="line" id="${said}"><span id="${said}-said">${escape(question)}</span>` +
    `<input type="text" autocomplete="off" spellcheck="false" autocapitalize="none" autocorrect="off" ` +
    `enterkeyhint="send" aria-labelledby="${[...ids, said + '-said'].join(' ')}" autofocus></div></div>`;
}

(async () => {
  const screen = await firstScreen();
  const wasm = fs.readFileSync(fluidJs.replace(/\.js$/, '.wasm'));
  const script = kParts.map(stripped).join('');
  const code = read(fluidJs).replace(/\n\/\/# sourceMappingURL=[^\n]*/g, '') +
    `\n(function () {\n'use strict';\n${script}})();\n`;
  // Its style's comments, too, are for the file's readers.
  let page = read(path.join(web, 'page.html')).replace(/\/\*(?!@)[\s\S]*?\*\/\n?/g, '');
  const parts = {
    'first-screen': screenHtml(screen),
    'first.js': inline('first.js'),
    'boot.js': inline('boot.js'),
    'code': packed(Buffer.from(code, 'utf8')),
    'program': packed(wasm),
  };
  for (const [name, text] of Object.entries(parts)) {
    const marker = `/*@${name}@*/`;
    if (!page.includes(marker))
      throw new Error(`page.html has no ${marker}`);
    page = page.replace(marker, () => text);
  }
  fs.writeFileSync(out, page);
  process.exit(0);  // the program still waits at its first read
})().catch((e) => {
  console.error(`make-page: ${e.message}`);
  process.exit(1);
});
