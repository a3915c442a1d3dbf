// Starts fluid in the page, once the rest of it has come (first.js keeps
// what is typed meanwhile). The program's loader and page.js, and the
// program itself, are gzipped in the page: unpacked here with the browser's
// DecompressionStream, the program's bytes left in fluid.program and the
// scripts run.
'use strict';
(function () {
  const fail = fluid.fail;  // first.js's
  if (typeof DecompressionStream !== 'function' || typeof Response !== 'function') {
    fail('fluid cannot run in this browser, which is too old for it. Open this page in a ' +
         'recent Firefox, Chrome, Edge or Safari.');
    return;
  }
  const unpack = (id) => {
    const text = atob(document.getElementById(id).textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i)
      bytes[i] = text.charCodeAt(i);
    return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  };
  // (From a promise, so that a byte that is not base64, which atob throws
  // on, is a damaged copy too.)
  Promise.resolve().then(() => Promise.all([unpack('fluid-code'), unpack('fluid-program')])).then(([code, program]) => {
    fluid.program = new Uint8Array(program);
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(code);
    document.body.appendChild(script);
  }, () => fail('fluid cannot run here: this copy of the page is damaged. Download it again.'));
})();
