// The field that waits for the program's read, and its keys. Each read that
// waits gets a native text field after its prompt, a copy of the first
// screen's (make-page.js defines it), named by what the program wrote
// since it last waited. Lines are sent as keys.js has them sent (Enter, a
// paste, an on-screen keyboard's text); Ctrl+D in an
// empty field ends the input, Up and Down bring back the lines sent
// before, and the keys that read back through the lesson do so with the
// focus kept in the field. While the program asks, typing with the focus on
// the page's text goes to the field.
//
// Field(keys, template, on, signal) gives one run's field, its listeners
// gone once signal aborts, where keys are the page's (keys.js) and on holds
//   line(text)    a line sent
//   end()         the end of the input sent
//   asking()      whether the program runs and asks (no key wait)
// and it offers
//   make(ids, name, where)  a new field at the end of where, in place of
//                           the one there, with what was typed in that one,
//                           named by the elements whose ids are given, or
//                           else by name; focused
//   adopt(input)            the first screen's field, as the one that waits
//   detach()                takes the field out of the page, keeping it and
//                           what is typed in it for the next make()
//   remove()                the field goes, for good
//   element()               the field, or null
//   remember(line)          a line sent before, for Up and Down
//   send(line)              sends line, as if typed
// For the page as a whole, controlAt(node) gives the control that node is
// in, if any, and isPageText(element) whether the focus there is on the
// page's text.
import {kId} from './names.js';
import * as kText from './texts.js';

// What counts as a control on the page: where typing, a click and a tap are
// the control's own. The transcript, which Tab reaches so that its text can
// be read back by the keys that scroll, counts as the page's text.
const kControls = 'button, a[href], input, select, textarea, summary, [tabindex]';
export const controlAt = (node) => {
  const control = node && node.closest ? node.closest(kControls) : null;
  return control && control.id !== kId.transcript ? control : null;
};

// Whether the focus is on the page itself, in no control.
const isPageText = (element) => !element || (!element.isContentEditable && !controlAt(element));

export function Field(keys, template, on, signal) {
  let field = null;  // the field, or null
  const history = [];  // the lines sent in this run, for Up and Down
  let recalled = 0;    // which of them the field shows; history.length for none
  let draft = '';      // what was typed before Up was pressed

  function sent(line) {
    history.push(line);
    recalled = history.length;
    on.line(line);
  }

  function sendTyped() {
    const line = field.value;
    field.value = '';
    sent(line);
  }

  // Up and Down: the lines sent earlier in this run, and back to what was
  // being typed.
  function recall(step) {
    if (recalled === history.length)
      draft = field.value;
    const to = Math.min(history.length, Math.max(0, recalled + step));
    if (to === recalled)
      return;
    recalled = to;
    field.value = to === history.length ? draft : history[to];
    field.setSelectionRange(field.value.length, field.value.length);
  }

  function onKeyDown(event) {
    if (!on.asking() || keys.composed())
      return;  // the key at the end is the document's to take
    if (event.key === 'd' && event.ctrlKey && !event.altKey && !event.metaKey) {
      if (field.value === '') {  // the end of the input, as at a terminal
        event.preventDefault();
        on.end();
      }
    } else if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && !event.altKey) {
      event.preventDefault();
      recall(event.key === 'ArrowUp' ? -1 : 1);
    } else if (!event.altKey && !event.metaKey && !event.shiftKey &&
               (((event.key === 'PageUp' || event.key === 'PageDown') && !event.ctrlKey) ||
                ((event.key === 'Home' || event.key === 'End') && event.ctrlKey))) {
      // The field is one line: these read back through the lesson, as on
      // the page's text, the focus staying in the field (Firefox leaves
      // them to the field, where they do nothing). Typing brings it back
      // into view.
      event.preventDefault();
      if (event.ctrlKey)
        window.scrollTo(0, event.key === 'Home' ? 0 : document.documentElement.scrollHeight);
      else
        window.scrollBy(0, (event.key === 'PageUp' ? -0.875 : 0.875) * window.innerHeight);
    }
  }

  // A view that changes size (a phone turned, an on-screen keyboard shown or
  // gone) keeps the field that waits in view, where it has the focus.
  function keepInView() {
    if (field && document.activeElement === field)
      field.scrollIntoView({block: 'nearest'});
  }

  // A new field in view, whole, and the start of its line, where its
  // question begins: zoomed in (a phone's two fingers), the focus brings
  // the field alone into view, its question off to its left; a line too
  // wide for the view shows from the question's start.
  function reveal() {
    field.scrollIntoView({block: 'nearest'});
    field.parentNode.scrollIntoView({block: 'nearest', inline: 'start'});
  }
  addEventListener('resize', keepInView, {signal});
  if (window.visualViewport)
    visualViewport.addEventListener('resize', keepInView, {signal});

  function listen(input) {
    keys.attach(input, sent);
    input.addEventListener('keydown', onKeyDown);
    input.addEventListener('input', keepInView);  // after reading back
  }

  // Typing with the focus on the page's text (after a click to read it, or
  // Tab past the field) goes to the field that waits, and the focus with it.
  document.addEventListener('keydown', (event) => {
    const typed = event.key === 'Enter' ||
                  (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey);
    if (!field || !typed || !on.asking() || keys.composed() || !isPageText(document.activeElement))
      return;
    event.preventDefault();
    field.focus();
    if (event.key === 'Enter')
      sendTyped();
    else
      field.setRangeText(event.key, field.selectionStart, field.selectionEnd, 'end');
  }, {capture: true, signal});

  return {
    make(ids, name, where) {
      const old = field;
      field = template.cloneNode(false);
      if (ids.length > 0)
        field.setAttribute('aria-labelledby', ids.join(' '));
      else
        field.setAttribute('aria-label', name || kText.fieldName);
      listen(field);
      // The new field takes the focus first, and the old one goes at once,
      // unchanged: a screen reader told of the focused field's going before
      // it is told of the new focus (Orca, with Chromium) moves its focus to
      // the new field itself, and then does not say its name; one told of a
      // change to the old field after the new focus (Orca, with Firefox, for
      // a field disabled or left a moment) says the old field again.
      where.appendChild(field);
      field.value = old.value;
      field.setSelectionRange(old.selectionStart, old.selectionEnd);
      field.focus();
      old.remove();
      reveal();
    },

    adopt(input) {
      listen(input);
      field = input;
      if (document.activeElement !== field && isPageText(document.activeElement))
        field.focus();
    },

    detach: () => field.remove(),

    remove() {
      if (field)
        field.remove();
      field = null;
    },

    element: () => field,

    remember(line) {
      history.push(line);
      recalled = history.length;
    },

    send: sent,
  };
}
