// The one channel between the page's first script (first.js), which runs as
// soon as the first screen has arrived, and the rest of the page's script,
// which arrives long after it on a slow network: what first.js hands over,
// kept on the window under one name.
//   handOver(early)  first.js's, once: {keys, typed: {lines, end}, fail},
//                    or, in a copy that the browser saved, {savedCopy: true}
//   handedOver()     the rest's: what first.js handed over, or undefined
//                    where it did not run

const kName = 'fluidEarly';

export function handOver(early) {
  window[kName] = early;
}

export const handedOver = () => window[kName];
