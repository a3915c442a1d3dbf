// The first screen: the banner and the first question, with its field, are
// in the page's HTML (make-page.js writes them from the program's own
// output), shown and focused at the first paint, before the program has
// loaded (first.js): what the program writes first only confirms them.
// Should it write anything else, the page shows what it wrote instead.
//
// FirstScreen(element) takes the first screen from the transcript element
// as the page loaded it, and offers
//   field()   a copy of its field, not yet named: the field of every read
//   begin(transcript, field)  for a run: the first screen, the one the
//             page loaded with or a fresh copy of it, as the transcript so
//             far, its field the one that waits for the first answer; gives
//     confirmOrRedraw()    the program is about to read: whether it wrote
//                          the whole first screen, and nothing else, so
//                          that its field is the one that waits; else the
//                          page shows what it wrote, in place of the first
//                          screen
//     written(fd, text)    whether text, written by the program, is the
//                          first screen's, shown already

export function FirstScreen(element) {
  const screen = element.firstElementChild.cloneNode(true);
  let loaded = true;  // whether the transcript is still the one the page loaded with

  return {
    field() {
      const field = screen.querySelector('input').cloneNode(false);
      field.removeAttribute('aria-labelledby');
      field.removeAttribute('autofocus');
      return field;
    },

    begin(transcript, field) {
      let chunk = element.firstElementChild;
      if (!loaded) {  // a start again
        element.textContent = '';
        chunk = element.appendChild(screen.cloneNode(true));
      }
      loaded = false;
      transcript.adopt(chunk);
      const shown = () => [...chunk.children].map((line) => line.textContent).join('\n');
      let expected = shown();
      field.adopt(chunk.querySelector('input'));

      // What the program wrote of the first screen, shown afresh in its
      // place; the field, with what was typed in it, waits for the
      // program's read.
      function redraw() {
        const text = shown();
        const written = text.slice(0, text.length - expected.length);
        expected = null;
        field.detach();
        transcript.restart();
        transcript.show(written, null);
      }

      return {
        confirmOrRedraw() {
          if (expected === null)
            return false;
          if (expected !== '') {
            redraw();
            return false;
          }
          expected = null;
          return true;
        },
        written(fd, text) {
          if (expected === null)
            return false;
          if (fd === 1 && expected.startsWith(text)) {
            expected = expected.slice(text.length);
            return true;
          }
          redraw();
          return false;
        },
      };
    },
  };
}
