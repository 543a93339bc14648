// The two-space-indented JSON text of a record with one long list (a backup and its sections),
// made one list element at a time with a turn of the page between slices: writing the text of a
// large backup in one go would hold the page for as long as it takes.

const indent = (text, spaces) => text.replaceAll("\n", `\n${" ".repeat(spaces)}`);
const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * The pieces of `JSON.stringify(record, null, 2)`, to be joined (or handed to a Blob) as they
 * are; `listKey` names the member whose elements are written one by one. A slice runs for about
 * `sliceMs` before the page gets a turn.
 */
export async function indentedJsonParts(record, listKey, { sliceMs = 30 } = {}) {
  const parts = [];
  let sliceStart = performance.now();
  const member = (key) => `${parts.length === 0 ? "{" : ","}\n  ${JSON.stringify(key)}: `;
  for (const [key, value] of Object.entries(record)) {
    const list = key === listKey && Array.isArray(value) && value.length > 0 ? value : null;
    if (!list) {
      const text = JSON.stringify(value, null, 2);
      if (text !== undefined) parts.push(member(key) + indent(text, 2));
      continue;
    }
    parts.push(`${member(key)}[`);
    for (let i = 0; i < list.length; i += 1) {
      const text = JSON.stringify(list[i], null, 2) ?? "null";
      parts.push(`${i === 0 ? "" : ","}\n    ${indent(text, 4)}`);
      if (performance.now() - sliceStart > sliceMs) {
        await nextTurn();
        sliceStart = performance.now();
      }
    }
    parts.push("\n  ]");
  }
  parts.push(parts.length === 0 ? "{}" : "\n}");
  return parts;
}
