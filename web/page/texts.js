// The page's own words: what it says besides the program's dialogue (which
// is the program's, in its output). Those in the HTML that show before any
// script runs (the help, the message where no script may run) are in
// page.html.

export const kText = {
  title: 'fluid',
  titleEnded: 'fluid (ended)',
  fieldName: 'answer',  // a field's name where no question comes before it
  tooOld: 'fluid cannot run in this browser, which is too old for it. Open this page in a ' +
          'recent Firefox, Chrome, Edge or Safari.',
  damaged: 'fluid cannot run here: this copy of the page is damaged. Download it again.',
  cannotStart: 'fluid cannot run here: this browser did not let it start, because WebAssembly ' +
               'is turned off or blocked for this page. Ask whoever looks after this computer to ' +
               'allow WebAssembly (and JavaScript) for this page, or open it in another browser.',
  fault: 'fluid stopped because of a fault of its own. The dialogue so far stays below, to save or copy; ' +
         'Start again starts fluid afresh.',
  pressKey: 'Press a key to end fluid.',
  notKept: 'This browser keeps nothing for this page: a reload starts fluid afresh.',
  ended: 'fluid has ended. ',
  startAgain: 'Start again',
  save: 'Save the dialogue',
  savedFile: 'fluid.txt',
  copy: 'Copy the dialogue',
  copied: ' Copied.',
  cannotCopy: ' This browser may not copy here: select the dialogue above, copy it, and paste ' +
              'it where your work goes.',
  inFrame: ' Should no file come (the page that holds this one may allow no downloads), copy ' +
           'the dialogue, and paste it where your work goes.',
};
