// The page's packed parts: gzipped, in base64, in a script element that
// holds data (make-page.js packs them). unpack(id) gives a Promise of the
// bytes of the one with that id, by the browser's own DecompressionStream;
// a damaged one (a byte that is not base64, or bad gzip) rejects it.

export const canUnpack = () => typeof DecompressionStream === 'function' && typeof Response === 'function';

export function unpack(id) {
  // (In the promise, so that atob's throw on a byte that is not base64
  // rejects it too.)
  return Promise.resolve().then(() => {
    const text = atob(document.getElementById(id).textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i)
      bytes[i] = text.charCodeAt(i);
    return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  }).then((buffer) => new Uint8Array(buffer));
}
