// The page's own words: what it says besides the program's dialogue (which
// is the program's, in its output). Those in the HTML that show before any
// script runs (the help, the message where no script may run) are in
// page.html. Each has a name of its own (the scripts import them as kText),
// so that each script holds only the words it uses.

export const title = 'fluid';
export const titleEnded = 'fluid (ended)';
export const fieldName = 'answer';  // a field's name where no question comes before it
export const tooOld = 'fluid cannot run in this browser, which is too old for it. Open this page in a ' +
                      'recent Firefox, Chrome, Edge or Safari.';
export const damaged = 'fluid cannot run here: this copy of the page is damaged. Download it again.';
export const cannotStart = 'fluid cannot run here: this browser did not let it start, because WebAssembly ' +
                           'is turned off or blocked for this page. Ask whoever looks after this computer to ' +
                           'allow WebAssembly (and JavaScript) for this page, or open it in another browser.';
export const fault = 'fluid stopped because of a fault of its own. The dialogue so far stays below, to ' +
                     'save or copy; Start again starts fluid afresh.';
export const savedCopy = 'This is a copy of the page that the browser saved: it shows the dialogue as it ' +
                         'was then, and fluid does not run in it. To start fluid afresh, open the page that ' +
                         'it was saved from.';
export const pressKey = 'Press a key to end fluid.';
export const notKept = 'This browser keeps nothing for this page: a reload starts fluid afresh.';
export const ended = 'fluid has ended. ';
export const startAgain = 'Start again';
export const save = 'Save the dialogue';
export const savedFile = 'fluid.txt';
export const copy = 'Copy the dialogue';
export const copied = ' Copied.';
export const cannotCopy = ' This browser may not copy here: select the dialogue above, copy it, and paste ' +
                          'it where your work goes.';
export const inFrame = ' Should no file come (the page that holds this one may allow no downloads), copy ' +
                       'the dialogue, and paste it where your work goes.';
