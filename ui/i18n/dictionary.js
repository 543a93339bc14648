// Looking displayed Turkish texts up in the English dictionaries, and the number-and-unit rules for
// texts that are built at run time ("3 not", "~5 dk okuma"). Pure: no page, no storage.

/** Typographic quotes become plain ones, white space runs one space, the ends trimmed. */
export function normalizeText(text) {
  return String(text).replace(/[“”„]/g, '"').replace(/[‘’]/g, "'").replace(/\s+/g, " ").trim();
}

/**
 * A lookup over `dictionary`: the entry for the exact text, else the entry whose normalised key
 * equals the normalised text; undefined when there is none. The normalised table is built at the
 * first miss, so a Turkish page never pays for it.
 */
export function createLookup(dictionary) {
  const exact = new Map(Object.entries(dictionary));
  let normalized = null;
  return (text) => {
    const found = exact.get(text);
    if (found !== undefined) return found;
    if (!normalized) {
      normalized = new Map();
      for (const [key, value] of exact) {
        const k = normalizeText(key);
        if (!normalized.has(k)) normalized.set(k, value);
      }
    }
    return normalized.get(normalizeText(text));
  };
}

// A unit word counts only when no ASCII letter, digit or underscore follows it, so that a Turkish
// suffix beginning with a letter such as ü does not stop the match.
const NUMBER = String.raw`(\d[\d.,]*)`;
const END = "(?![A-Za-z0-9_])";
const plural = (one, many) => (_, n) => `${n} ${n === "1" ? one : many}`;
const unit = (word, replace) => [new RegExp(`${NUMBER}\\s+${word}${END}`, "g"), replace];

const UNIT_RULES = [
  [/Otomatik yedek: son alınma /g, "Automatic backup: last "],
  [
    /Otomatik yedek: ilk kopya birazdan alınacak/g,
    "Automatic backup: the first copy is coming soon",
  ],
  [/günlük, son 7 kopya tutulur\./g, "daily, the last 7 copies are kept."],
  [/Son düzenleme: /g, "Last edited: "],
  [/(\d+)\s+bekliyor…/g, "$1 pending…"],
  [/(\d+)\s+min okuma/g, "$1 min read"],
  [new RegExp(`${NUMBER}\\s+not seçildi`, "g"), "$1 selected"],
  unit("not", plural("note", "notes")),
  unit("öğe", plural("item", "items")),
  unit("bölüm", plural("section", "sections")),
  unit("grup", plural("group", "groups")),
  unit("kelime", plural("word", "words")),
  unit("karakter", plural("character", "characters")),
  unit("görsel", plural("image", "images")),
  unit("gün", plural("day", "days")),
  unit("kopya", plural("copy", "copies")),
  unit("dk", "$1 min"),
  unit("sn", "$1 sec"),
];

/** The text with every number-and-unit rule applied, in order, to every occurrence. */
export function applyUnitRules(text) {
  let out = text;
  for (const [pattern, replacement] of UNIT_RULES) out = out.replace(pattern, replacement);
  return out;
}

/** Splits a text into its leading white space, its trimmed middle and its trailing white space. */
function splitSpace(text) {
  const start = text.search(/\S/);
  const end = text.search(/\s*$/);
  return [text.slice(0, start), text.slice(start, end), text.slice(end)];
}

const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const SLOT = /\{(name|text|count)\}/g;
const SLOT_PATTERN = { name: "(.+?)", text: "(.+?)", count: String.raw`(\d[\d.,]*)` };

/**
 * Messages with a slot, `{ "Turkish {name} template": "English {name} template" }`: `{name}` is
 * the user's words (a section's name, an address) and stays as it is, `{text}` is an interface
 * text looked up in turn, `{count}` a number; `{one|many}` in the English picks by the number.
 */
export function createTemplates(messages) {
  return Object.entries(messages).map(([turkish, english]) => {
    const slots = [...turkish.matchAll(SLOT)].map((m) => m[1]);
    const pattern = escapeRegExp(turkish).replace(
      /\\\{(name|text|count)\\\}/g,
      (_, slot) => SLOT_PATTERN[slot],
    );
    return { pattern: new RegExp(`^${pattern}$`, "s"), slots, english };
  });
}

/** The English of a message that matches a template, or undefined. */
export function fillTemplate(text, templates, lookup) {
  for (const { pattern, slots, english } of templates) {
    const match = pattern.exec(text);
    if (!match) continue;
    const values = Object.fromEntries(slots.map((slot, i) => [slot, match[i + 1]]));
    return english
      .replace(/\{(\w+)\|(\w+)\}/g, (_, one, many) => (values.count === "1" ? one : many))
      .replace(SLOT, (_, slot) =>
        slot === "text" ? translateText(values.text, lookup, templates) : values[slot],
      );
  }
  return undefined;
}

// A message made of a fixed piece, a colon and what a library or the backend said ("Gecersiz
// yedek: Unexpected token"): the piece is translated, the rest is kept as it came.
const LEADING_PIECE = /^([^:]+:)\s+(\S[\s\S]*)$/;

function leadingPiece(text, lookup) {
  const match = LEADING_PIECE.exec(text);
  if (!match) return undefined;
  const piece = lookup(match[1]);
  return piece === undefined ? undefined : `${piece} ${match[2]}`;
}

/**
 * One translation step: the dictionary's English, else a message template's, else the unit
 * rules, else the English of a leading piece, around the same spaces. `done` says that nothing may change the result any more (a
 * template's slot holds the user's words, which a further step could otherwise touch).
 */
export function translateOnce(text, lookup, templates = []) {
  if (typeof text !== "string" || !/\S/.test(text)) return { text, done: true };
  const [lead, core, trail] = splitSpace(text);
  const found = lookup(core);
  if (found !== undefined) return { text: lead + found + trail, done: false };
  const filled = fillTemplate(core, templates, lookup);
  if (filled !== undefined) return { text: lead + filled + trail, done: true };
  const united = applyUnitRules(core);
  if (united !== core) return { text: lead + united + trail, done: false };
  const pieced = leadingPiece(core, lookup);
  return pieced === undefined ? { text, done: true } : { text: lead + pieced + trail, done: true };
}

// A translation may itself match a rule ("~5 dk okuma" → "~5 min okuma" → "~5 min read"); a few
// steps always settle, and the bound keeps a careless entry from looping.
const MAX_STEPS = 4;

/** The text translated until it no longer changes. */
export function translateText(text, lookup, templates = []) {
  let current = text;
  for (let i = 0; i < MAX_STEPS; i += 1) {
    const step = translateOnce(current, lookup, templates);
    const changed = step.text !== current;
    current = step.text;
    if (step.done || !changed) break;
  }
  return current;
}

// The search fields' placeholder carries the section's or group's name before the fixed words.
const SEARCH_IN = /^(.+) içinde ara$/s;

/**
 * An attribute value's English: the attribute dictionary's entry, else the text dictionary's, else
 * a message template's, around the same spaces; null when it stays as it is. Unit rules do not
 * apply to attributes.
 */
export function translateAttributeValue(value, attrLookup, lookup, templates = []) {
  if (!value || !/\S/.test(value)) return null;
  const [lead, core, trail] = splitSpace(value);
  let english = attrLookup(core) ?? lookup(core) ?? fillTemplate(core, templates, lookup);
  if (english === undefined) {
    const search = SEARCH_IN.exec(core);
    if (search) english = `Search in ${search[1]}`;
  }
  return english === undefined || english === core ? null : lead + english + trail;
}
