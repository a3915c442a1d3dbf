// The names that the page's HTML (page.html, make-page.js's first screen)
// and its scripts share: the ids of its elements and the classes of the
// transcript's. page.html writes each as %name% (make-page.js puts the
// name in); the scripts import them.

export const kId = {
  noScript: 'no-script',     // the message shown where no script may run
  help: 'help',              // how to answer, shown where scripts run
  problem: 'problem',        // why fluid cannot run, or stopped (role=alert)
  transcript: 'transcript',  // the dialogue
  status: 'status',          // the page's status line (role=status)
  code: 'fluid-code',        // the program's loader and the page's script, packed
  program: 'fluid-program',  // the program, packed
  startAgain: 'start-again', // the controls at the end
  save: 'save',
  copy: 'copy',
};

export const kClass = {
  chunk: 'chunk',  // a hundred lines of the transcript
  full: 'full',    // a chunk with no more room, laid out only when in view
  line: 'line',    // a line of the transcript
  echo: 'echo',    // an answer, where it was typed
  error: 'error',  // what the program wrote to standard error
};

// The attribute that the page's <html> gets once fluid has started in it:
// a copy of the page that already holds it is one that the browser saved
// ("Save page as"), the dialogue as it stood, and the scripts with it.
export const kStarted = 'data-fluid-started';

// A line's id, and that of the span of it that names the field after it.
export const lineId = (n) => `line-${n}`;
export const saidId = (id) => `${id}-said`;
