// Words as the program reads them: what separates them is white space as
// the program counts it (src/scan.h: the C locale's, blank, \t, \n, \v, \f
// and \r), of which the line break, \n, ends a line as well. The one rule
// for the page, offered as:
//   wordEnd(bytes)      where the first word of a line's bytes ends, with
//                       the blanks after it
//   trimEnd(text)       text without the blanks at its end
//   isBlank(text)       whether text is blanks alone, or nothing

const kBlanks = ' \t\v\f\r';  // the white space that goes on the line
const blankBytes = new Set([...kBlanks].map((c) => c.charCodeAt(0)));
const blanksAtEnd = new RegExp(`[${kBlanks}]+$`);
const blanksOnly = new RegExp(`^[${kBlanks}\\n]*$`);

// Where the first word of bytes ends with the blanks after it: after the
// line break too if only blanks come before it.
export function wordEnd(bytes) {
  let i = 0;
  while (i < bytes.length && blankBytes.has(bytes[i]))
    ++i;
  while (i < bytes.length && !blankBytes.has(bytes[i]) && bytes[i] !== 0x0a)
    ++i;
  while (i < bytes.length && blankBytes.has(bytes[i]))
    ++i;
  return bytes[i] === 0x0a ? i + 1 : i;
}

export const trimEnd = (text) => text.replace(blanksAtEnd, '');
export const isBlank = (text) => blanksOnly.test(text);
