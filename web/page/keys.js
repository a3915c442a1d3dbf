// How lines come of keys, for the first field and every other. Keys() sets
// up what it needs to know (whether an input method composes) and offers
//   lines(field, text)  puts text at the field's caret in place of its
//                       selection, as typing does, and gives the lines that
//                       its line breaks (LF, CR LF or CR) end; what follows
//                       the last stays in the field
//   composed()          whether the key or line break being handled belongs
//                       to an input method's composition: the Enter that ends
//                       one (its keydown has isComposing, or, in Safari, which
//                       ends the composition first, key code 229) and a line
//                       break that Chromium puts in after it are the input
//                       method's, and send nothing
//   attach(field, send) has field send each line typed, pasted or put in;
//                       gives what undoes it

export function Keys() {
  let composing = false;
  let enterComposed = false;
  document.addEventListener('compositionstart', () => { composing = true; }, true);
  document.addEventListener('compositionend', () => { composing = false; }, true);
  document.addEventListener('keydown', (event) => {
    enterComposed = event.key === 'Enter' && (composing || event.isComposing || event.keyCode === 229);
  }, true);

  const keys = {
    lines(field, text) {
      const before = field.value.slice(0, field.selectionStart);
      const after = field.value.slice(field.selectionEnd);
      const lines = (before + text).split(/\r\n|\r|\n/);
      const last = lines.pop();
      field.value = last + after;
      field.setSelectionRange(last.length, last.length);
      return lines;
    },
    composed: () => composing || enterComposed,
    // Each line that is typed (Enter sends the field's text), pasted, or
    // put in at once by an on-screen keyboard or an input method. A key
    // already taken by another listener (its default prevented) is not
    // looked at.
    attach(field, send) {
      const enter = () => {
        const line = field.value;
        field.value = '';
        send(line);
      };
      const put = (text) => keys.lines(field, text).forEach(send);
      const on = {
        keydown(event) {
          if (event.key === 'Enter' && !event.defaultPrevented && !keys.composed()) {
            event.preventDefault();
            enter();
          }
        },
        paste(event) {
          const text = event.clipboardData && event.clipboardData.getData('text/plain');
          if (text != null) {
            event.preventDefault();  // a field of one line would drop the line breaks
            put(text);
          }
        },
        beforeinput(event) {
          if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
            event.preventDefault();
            if (!keys.composed())
              enter();
          } else if (typeof event.data === 'string' && /[\r\n]/.test(event.data) && event.cancelable) {
            event.preventDefault();
            put(event.data);
          }
        },
      };
      for (const type in on)
        field.addEventListener(type, on[type]);
      return () => {
        for (const type in on)
          field.removeEventListener(type, on[type]);
      };
    },
  };
  return keys;
}
