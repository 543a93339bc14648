// The two-space-indented JSON text of a backup, written in pieces: the lists and records of its
// upper levels a member at a time, each deeper value in one call. Joined, the pieces are exactly
// `JSON.stringify(value, null, 2)`. Written whole in one call, a large notebook's text is
// slower to make (one growing string) and, once a single note holds a character beyond Latin-1,
// twice as large in memory and slow to turn into a file; in pieces, only the notes that hold
// such characters pay for them.

// Pieces are joined into chunks of about this many characters, so a file has few parts.
const CHUNK_CHARS = 1 << 16;

const pad = (level) => "  ".repeat(level);
const isPlain = (v) => {
  if (v === null || typeof v !== "object" || typeof v.toJSON === "function") return false;
  if (Array.isArray(v)) return true;
  const proto = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === null;
};

/** The text of a value written in one call, its line breaks indented for `level`. */
function whole(value, level) {
  const text = JSON.stringify(value, null, 2);
  return level === 0 || text === undefined ? text : text.replaceAll("\n", `\n${pad(level)}`);
}

function* pieces(value, depth, level) {
  if (level >= depth || !isPlain(value)) {
    yield whole(value, level) ?? "null";
    return;
  }
  const inner = `\n${pad(level + 1)}`;
  if (Array.isArray(value)) {
    if (value.length === 0) {
      yield "[]";
      return;
    }
    for (let i = 0; i < value.length; i += 1) {
      yield `${i === 0 ? "[" : ","}${inner}`;
      yield* pieces(value[i], depth, level + 1);
    }
    yield `\n${pad(level)}]`;
    return;
  }
  let first = true;
  for (const key of Object.keys(value)) {
    const member = value[key];
    const split = level + 1 < depth && isPlain(member);
    const text = split ? null : whole(member, level + 1);
    if (!split && text === undefined) continue; // skipped, as JSON.stringify skips it
    yield `${first ? "{" : ","}${inner}${JSON.stringify(key)}: `;
    first = false;
    if (split) yield* pieces(member, depth, level + 1);
    else yield text;
  }
  yield first ? "{}" : `\n${pad(level)}}`;
}

function* chunks(value, depth) {
  let chunk = "";
  for (const piece of pieces(value, depth, 0)) {
    chunk += piece;
    if (chunk.length >= CHUNK_CHARS) {
      yield chunk;
      chunk = "";
    }
  }
  if (chunk !== "") yield chunk;
}

/** The depth that writes a backup's notes apart: 4 levels deep in a flat section, 6 in a group. */
export const BACKUP_DEPTH = 6;

// Bytes of text per Blob handed over while the rest is written.
const BLOB_PART_BYTES = 1 << 19;

/**
 * The text of `value` as a Blob of `type`, handed over a part at a time while the rest is still
 * being written, so that copying the file out of the thread overlaps with writing it. The text is
 * turned into UTF-8 here, into one reused buffer: a Blob made of bytes is made about twice as
 * fast as one made of strings. Lists and records less than `depth` levels deep are written a
 * member at a time.
 */
export function indentedJsonBlob(value, depth, type = "") {
  const encoder = new TextEncoder();
  // Room for a full part and a chunk of up to twice the usual size after it (3 bytes a character
  // at most); a larger chunk becomes a Blob of its own.
  const buffer = new Uint8Array(BLOB_PART_BYTES + 3 * 2 * CHUNK_CHARS);
  const blobs = [];
  let used = 0;
  const handOver = () => {
    blobs.push(new Blob([buffer.subarray(0, used)]));
    used = 0;
  };
  for (const chunk of chunks(value, depth)) {
    if (used + 3 * chunk.length > buffer.length) handOver();
    if (3 * chunk.length > buffer.length) blobs.push(new Blob([chunk]));
    else used += encoder.encodeInto(chunk, buffer.subarray(used)).written;
    if (used >= BLOB_PART_BYTES) handOver();
  }
  handOver();
  return new Blob(blobs, { type });
}

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The same chunks, written on the page with a turn of the page about every `sliceMs`. */
export async function indentedJsonParts(value, { depth = BACKUP_DEPTH, sliceMs = 30 } = {}) {
  const parts = [];
  let sliceStart = performance.now();
  for (const chunk of chunks(value, depth)) {
    parts.push(chunk);
    if (performance.now() - sliceStart > sliceMs) {
      await nextTurn();
      sliceStart = performance.now();
    }
  }
  return parts;
}
