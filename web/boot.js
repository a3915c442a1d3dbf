// Starts fluid in the page. The first screen (the banner and the first
// question, with its field focused) is the page's own HTML, shown at the
// first paint; what is typed there stays in the field, and a line sent with
// Enter before the program is ready waits for it in window.fluidEarly. The
// program's loader and page.js, and the program itself, are gzipped in the
// page: unpacked here with the browser's DecompressionStream, the program's
// bytes left in window.fluidProgram and the scripts run.
'use strict';
(function () {
  performance.mark('fluid-first-prompt');  // for bench/page.js: the first question shown, typing kept
  const field = document.querySelector('#transcript input');
  const early = window.fluidEarly = [];
  const onEarlyKey = (event) => {
    if (event.key === 'Enter' && !event.isComposing) {
      event.preventDefault();
      early.push(field.value);
      field.value = '';
    }
  };
  field.addEventListener('keydown', onEarlyKey);
  window.fluidEndEarly = () => field.removeEventListener('keydown', onEarlyKey);

  function fail(why) {
    document.getElementById('problem').textContent = why;
    document.getElementById('transcript').textContent = '';
    document.getElementById('help').hidden = true;
  }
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
  Promise.all([unpack('fluid-code'), unpack('fluid-program')]).then(([code, program]) => {
    window.fluidProgram = new Uint8Array(program);
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(code);
    document.body.appendChild(script);
  }, () => fail('fluid cannot run here: this copy of the page is damaged. Download it again.'));
})();
