// Reads the backend's answer for a notes row as its bytes arrive, and hands over each section of
// the row's `value.sections` as soon as its bytes are complete, so that a device that holds
// nothing yet can show the first section long before a notebook of many megabytes is read.
// The answer as a whole comes out exactly as `JSON.parse` of its text would give it.

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
const OPEN_ARRAY = 0x5b;
const CLOSE_ARRAY = 0x5d;
const COMMA = 0x2c;
const SPACES = new Set([0x20, 0x09, 0x0a, 0x0d]);

// The place of the sections array in an answer: [ { "value": { "sections": [ … ] } } ].
const SECTIONS_PATH = ["value", "sections"];

/**
 * A scanner fed the answer's bytes in order (`push`), calling `onSection(index, section)` for
 * each complete section; `finish()` gives the parsed answer or throws on text that is not JSON.
 */
export function createSectionsScanner(onSection, sizeHint = 0) {
  // A size the answer claims is only a hint: it is capped, and the buffer grows past it if need be.
  let bytes = new Uint8Array(Math.min(Math.max(sizeHint, 1 << 16), 1 << 28));
  let length = 0;
  let filled = bytes.subarray(0, 0); // the bytes that arrived, for searches that stop there
  let at = 0; // the next byte to look at
  // One entry per open container: whether it is an object, its member key (shallow ones only),
  // and whether the next string in it is a key.
  const stack = [];
  let sectionsDepth = -1; // the depth of the sections array while inside it
  let sectionsStart = -1;
  let sectionsEnd = -1;
  let sectionStart = -1;
  let found = 0;
  let mixed = false; // an element of the sections array that is not an object
  let searched = 0; // in a string still on its way: the last byte searched for its end
  const sections = [];
  const decoder = new TextDecoder();
  const text = (from, to) => decoder.decode(bytes.subarray(from, to));

  function atSectionsArray() {
    // The array opens as the member `sections` of the member `value` of the answer's first row.
    if (stack.length !== 3 || stack[0].object || !stack[1].object || !stack[2].object) return false;
    return stack[1].key === SECTIONS_PATH[0] && stack[2].key === SECTIONS_PATH[1];
  }

  /** The end of the string whose opening quote is at `from`, or -1 while it has not arrived. */
  function stringEnd(from) {
    // A string still on its way is searched on from where the last search stopped: an image can
    // span hundreds of parts.
    let q = Math.max(from, searched);
    for (;;) {
      q = filled.indexOf(QUOTE, q + 1);
      if (q < 0) {
        searched = length - 1;
        return -1;
      }
      let slashes = 0;
      while (bytes[q - 1 - slashes] === BACKSLASH) slashes += 1;
      if (slashes % 2 === 0) {
        searched = 0;
        return q;
      }
    }
  }

  function scan() {
    while (at < length) {
      const b = bytes[at];
      const top = stack[stack.length - 1];
      if (stack.length === sectionsDepth && b !== OPEN_OBJECT && b !== COMMA)
        mixed ||= b !== CLOSE_ARRAY && !SPACES.has(b);
      if (b === QUOTE) {
        const end = stringEnd(at);
        if (end < 0) return; // the rest of the string is still on its way
        if (top?.object && top.expectKey) {
          top.expectKey = false;
          // Only the keys on the way to the sections array are read.
          if (stack.length <= 3) top.key = JSON.parse(text(at, end + 1));
        }
        at = end + 1;
        continue;
      }
      if (b === OPEN_OBJECT || b === OPEN_ARRAY) {
        if (b === OPEN_ARRAY && atSectionsArray()) {
          found += 1;
          sectionsDepth = stack.length + 1;
          sectionsStart = at;
        } else if (stack.length === sectionsDepth && b === OPEN_OBJECT) sectionStart = at;
        stack.push({ object: b === OPEN_OBJECT, key: null, expectKey: b === OPEN_OBJECT });
      } else if (b === CLOSE_OBJECT || b === CLOSE_ARRAY) {
        stack.pop();
        if (stack.length === sectionsDepth && sectionStart >= 0 && b === CLOSE_OBJECT) {
          const section = JSON.parse(text(sectionStart, at + 1));
          sections.push(section);
          sectionStart = -1;
          onSection(sections.length - 1, section);
        } else if (stack.length === sectionsDepth - 1 && sectionsDepth > 0) {
          sectionsEnd = at + 1;
          sectionsDepth = -1;
        }
      } else if (b === COMMA && top?.object) top.expectKey = true;
      at += 1;
    }
  }

  return {
    /** Takes the next bytes of the answer. */
    push(chunk) {
      if (length + chunk.length > bytes.length) {
        const grown = new Uint8Array(Math.max(bytes.length * 2, length + chunk.length));
        grown.set(bytes.subarray(0, length));
        bytes = grown;
      }
      bytes.set(chunk, length);
      length += chunk.length;
      filled = bytes.subarray(0, length);
      scan();
    },
    /** The parsed answer, its sections the very objects handed over. */
    finish() {
      // Anything but one complete sections array (none, a repeated member, an element that is not
      // an object) is read the plain way.
      const plain = found !== 1 || mixed || sectionsEnd < 0 || sections.length === 0;
      if (plain) return JSON.parse(text(0, length));
      const rows = JSON.parse(`${text(0, sectionsStart)}[]${text(sectionsEnd, length)}`);
      if (rows[0]?.value?.sections?.length !== 0) return JSON.parse(text(0, length));
      rows[0].value.sections = sections;
      return rows;
    },
  };
}

/** Reads a response's body through the scanner: the parsed answer, or a rejection. */
export async function readWithSections(response, onSection) {
  const size = Number(response.headers.get("Content-Length")) || 0;
  const scanner = createSectionsScanner(onSection, size);
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    scanner.push(value);
  }
  return scanner.finish();
}
