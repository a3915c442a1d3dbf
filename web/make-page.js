// Writes the self-contained page, fluid.html: page.html (in page/) with
// the names of page/names.js in place of its %name%s, its style minified,
// and in place of its markers
//   the first screen   what the program writes before it first waits (the
//                      banner and the first question), with the question's
//                      field, so that they show, focused, at the first paint
//   first.js           the script that shows the first screen and keeps
//                      what is typed there, as soon as it has arrived
//   boot.js            the small script that starts the rest
//   the code           page.js, the page's script, with what it imports
//                      (the program's loader, fluid.js, among them),
//                      gzipped, in base64
//   the program        fluid.wasm, gzipped, in base64
// Each script is bundled from its modules by esbuild, minified. The code
// and the program are gzipped because the page is downloaded whole and
// they shrink to about half (the browser's own DecompressionStream undoes
// it: page/unpack.js); that packing is by hand, a few lines, since no
// bundler packs a page's own code compressed within it. zlib's gzip header
// holds no time or name, and esbuild's output depends on its input alone,
// so the same parts give the same bytes.
//   node make-page.js path/to/fluid.js out.html
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

let esbuild;
try {
  esbuild = require('esbuild');
} catch (e) {
  console.error('make-page: esbuild is needed to join the page: run npm ci in web/ ' +
                '(scripts/install-deps web does)');
  process.exit(1);
}

const [fluidJs, out] = process.argv.slice(2);
const pageDir = path.join(__dirname, 'page');
const read = (file) => fs.readFileSync(file, 'utf8');
const packed = (bytes) => zlib.gzipSync(bytes, {level: 9}).toString('base64');
// The oldest browsers the README names: esbuild writes no syntax that they
// lack.
const kTargets = ['chrome90', 'edge90', 'firefox113', 'safari16.4'];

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

// page.js imports the program's loader as 'fluid-loader': this build's
// fluid.js, a CommonJS module (Emscripten's MODULARIZE) whose node-only
// branch needs fs and path, which the page never takes.
const loader = {
  name: 'fluid-loader',
  setup(build) {
    build.onResolve({filter: /^fluid-loader$/}, () => ({path: path.resolve(fluidJs)}));
  },
};

// A script of the page, from its entry module in page/, as one script, in
// strict mode as its modules are. In a script inline in the page,
// "</script" would end it early (esbuild writes "<\/script" in its place;
// this checks it did).
async function script(entry) {
  const {outputFiles: [bundle]} = await esbuild.build({
    entryPoints: [path.join(pageDir, entry)],
    bundle: true, format: 'iife', banner: {js: "'use strict';"}, minify: true, target: kTargets,
    legalComments: 'none',
    write: false, logLevel: 'silent', plugins: [loader], external: ['fs', 'path'],
  });
  if (/<\/script/i.test(bundle.text))
    throw new Error(`${entry}: its script holds "</script"`);
  return bundle.text;
}

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The transcript's first chunk as the page's script makes it: a block per
// line, the last, the question, in a span that names the field after it
// with the lines before it. Its field is the one definition of a field:
// the page's script makes every other as a copy of it.
function screenHtml(text, {kClass, lineId, saidId}) {
  const lines = text.split('\n');
  const question = lines.pop();
  const ids = lines.map((_, i) => lineId(i + 1));
  const last = lineId(lines.length + 1);
  const line = (id, html) => `<div class="${kClass.line}" id="${id}">${html}</div>`;
  return `<div class="${kClass.chunk}">` +
    lines.map((text, i) => line(ids[i], text === '' ? '<br>' : escape(text))).join('') +
    line(last, `<span id="${saidId(last)}">${escape(question)}</span>` +
         `<input type="text" autocomplete="off" spellcheck="false" autocapitalize="none" autocorrect="off" ` +
         `enterkeyhint="send" aria-labelledby="${[...ids, saidId(last)].join(' ')}" autofocus>`) +
    '</div>';
}

// page.html with a name of names.js in place of each %name%.
function named(html, {kId, kClass}) {
  const names = {...kId, ...kClass};
  return html.replace(/%([A-Za-z]\w*)%/g, (marker, name) => {
    if (!Object.hasOwn(names, name))
      throw new Error(`page.html names ${marker}, which page/names.js does not`);
    return names[name];
  });
}

// Its style minified: its comments and spaces are for the file's readers.
async function minifiedStyle(html) {
  const [whole, css] = html.match(/<style>([\s\S]*?)<\/style>/);
  const {code} = await esbuild.transform(css, {loader: 'css', minify: true, target: kTargets});
  return html.replace(whole, () => `<style>${code.trim()}</style>`);
}

(async () => {
  const names = await import(path.join(pageDir, 'names.js'));
  const screen = await firstScreen();
  const wasm = fs.readFileSync(fluidJs.replace(/\.js$/, '.wasm'));
  let page = await minifiedStyle(named(read(path.join(pageDir, 'page.html')), names));
  const parts = {
    'first-screen': screenHtml(screen, names),
    'first.js': await script('first.js'),
    'boot.js': await script('boot.js'),
    'code': packed(Buffer.from(await script('page.js'), 'utf8')),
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
