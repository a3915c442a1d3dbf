// The lesson kept for a reload. The program gives the same dialogue for the
// same answers: so the lines sent in this tab's run (and whether the key at
// the end was pressed) are kept in sessionStorage, and after a reload given
// again to a fresh program, which shows the dialogue as it was and waits
// where it waited. Start again forgets them. They are kept in blocks of
// kKeptLines lines, each under a key of its own (fluid-answers-0,
// fluid-answers-1, ...; in a frame, with the frame's place: framePlace),
// and fluid-answers says how many lines there are, whether the key was
// pressed, and what was half typed: a pass writes its own block again, not
// the whole lesson (which, written whole each time, left Firefox a
// lesson's text to collect a pass).
//
//   Kept.load()    what was kept: {lines, key, draft}, the lines null for
//                  the end of the input; none, or damaged, is a fresh start
//   Kept.forget()  forgets it
//   Kept(status, draft, signal) keeps one run's lesson, draft() giving what
//   is half typed, and offers
//     line(line)       a line sent, or null for the end of the input
//     keyPressed()     the key at the end was pressed
//     keyWasPressed()  whether it was, in this run or before the reload
//     restoreKey(key)  whether it was before the reload

import * as kText from './texts.js';

// The key of a copy of the page in a frame has the frame's place on the
// page that holds it, and its address: two copies in two frames of one
// lesson page share the tab's sessionStorage, and each keeps its own
// lesson. The place is the index of each frame from the top down, which a
// reload of the page or of the frame keeps, and which a frame may know of
// its parents from any origin.
function framePlace() {
  const place = [];
  for (let w = window; w !== w.parent; w = w.parent) {
    const siblings = w.parent.frames;
    let i = 0;
    while (i < siblings.length && siblings[i] !== w)
      ++i;
    place.unshift(i);
  }
  return place.length > 0 ? `@${place.join('.')}@${location.href.split('#')[0]}` : '';
}

const kKept = 'fluid-answers' + framePlace();
const kKeptLines = 100;
const keptBlock = (b) => `${kKept}-${b}`;

export function Kept(status, draft, signal) {
  const lines = [];
  let key = false;
  let count = 0;         // how many of the lines are in sessionStorage
  let keeping = false;   // whether they are to be kept soon
  let notKept = false;   // whether keeping them failed: nothing is kept from then on

  // The blocks from the one that has changed on, then how many lines they
  // hold (so that what is kept stays whole should a write fail).
  function keep() {
    if (signal.aborted || notKept)
      return;
    keeping = false;
    try {
      for (let b = Math.floor(count / kKeptLines); b * kKeptLines < lines.length; ++b)
        sessionStorage.setItem(keptBlock(b), JSON.stringify(lines.slice(b * kKeptLines, (b + 1) * kKeptLines)));
      sessionStorage.setItem(kKept, JSON.stringify({count: lines.length, key, draft: draft()}));
      count = lines.length;
    } catch (e) {
      // (Storage full, or refused.) Said once, after what the status says
      // (the key wait's "Press a key", say), not in its place; and made
      // true: what was kept before goes, so that a reload does start
      // afresh, not with part of the lesson.
      status.append((status.textContent ? ' ' : '') + kText.notKept);
      notKept = true;
      Kept.forget();
    }
  }

  // Once the page has done what it is doing: a paste of many lines is
  // written once, not once a line.
  function soon() {
    if (keeping)
      return;
    keeping = true;
    setTimeout(keep, 0);
  }

  // And at once as the page goes (a reload, or a tab that a phone may
  // close once hidden), with what is half typed in the field.
  addEventListener('pagehide', keep, {signal});
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden')
      keep();
  }, {signal});

  return {
    line(line) {
      lines.push(line);
      soon();
    },
    keyPressed() {
      key = true;
      soon();
    },
    keyWasPressed: () => key,
    restoreKey(was) {
      key = was;
    },
  };
}

Kept.load = () => {
  try {
    const k = JSON.parse(sessionStorage.getItem(kKept));
    if (k && Number.isInteger(k.count) && k.count >= 0) {
      const lines = [];
      for (let b = 0; b * kKeptLines < k.count; ++b)
        lines.push(...JSON.parse(sessionStorage.getItem(keptBlock(b))));
      if (lines.length === k.count && lines.every((l) => l === null || typeof l === 'string'))
        return {lines, key: k.key === true, draft: typeof k.draft === 'string' ? k.draft : ''};
    }
  } catch (e) {
    // nothing kept, or no storage, or a block missing: a fresh run
  }
  return {lines: [], key: false, draft: ''};
};

Kept.forget = () => {
  try {
    sessionStorage.removeItem(kKept);
    for (let b = 0; sessionStorage.getItem(keptBlock(b)) !== null; ++b)
      sessionStorage.removeItem(keptBlock(b));
  } catch (e) {
    // no storage: nothing was kept
  }
};
