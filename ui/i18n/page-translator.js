// Translates the page into English: the whole body once, then whatever is added or changes later.
// User content is left alone: no text inside the regions that show what the user wrote, and no
// attribute inside note content (an image description or link title written back into English
// would be saved into the note at the next autosave).

/** Regions whose text is never translated: user content, the guide and input fields. */
export const TEXT_SKIP = [
  ".editor-content",
  ".reader-content",
  ".reader-body",
  ".reader-chapter",
  ".reader-book-title",
  ".note-title",
  ".item-title",
  ".item-preview",
  ".book-card-title",
  ".trash-title",
  ".nav-btn[data-section-id]",
  ".section-title",
  ".group-title",
  ".confirm-subject",
  ".account-email",
  ".account-name",
  ".share-card-title",
  ".share-card-meta",
  ".share-preview",
  ".share-summary",
  ".palette-item-title",
  ".palette-item-sub",
  ".search-hit",
  ".stt-transcript",
  ".stt-raw",
  ".editor-title",
  ".import-preview",
  ".guide-body",
  ".guide-toc",
  ".modal-input",
  ".title-input",
  "[data-i18n-skip]",
  ".rename-input",
  '[contenteditable="true"]',
  // The workspace's own names for the places that show note titles and previews, section and
  // group names.
  ".note-row-title",
  ".note-row-preview",
  ".note-card-title",
  ".group-card-title",
  "#group-parent",
  ".account-row-email",
  ".account-row-name",
  "[data-user-content]",
].join(",");

/** Note content: the elements inside these keep their attributes as the user wrote them. */
export const USER_CONTENT = [
  ".editor-content",
  ".reader-content",
  ".reader-body",
  ".reader-chapter",
  ".item-preview",
  ".note-row-preview",
  ".share-preview",
  ".import-preview",
  '[contenteditable="true"]',
].join(",");

/** Regions a view draws in the interface language itself (the long lists of notes): the translator
 * passes over them whole. */
export const DRAWN_ATTRIBUTE = "data-i18n-drawn";

// `data-placeholder` is the empty editor's hint, shown through the style sheet.
export const TRANSLATED_ATTRIBUTES = [
  "title",
  "placeholder",
  "aria-label",
  "alt",
  "data-placeholder",
];

const UNTOUCHED_TAGS = new Set(["SCRIPT", "STYLE", "TEXTAREA"]);

/**
 * `translate(text)` gives a text's English (or the text), `translateAttribute(value)` an attribute
 * value's English or null. Returns `translateTree(node)` and `start(body)`.
 */
export function createPageTranslator({ translate, translateAttribute }) {
  function translateAttributes(el) {
    if (!el.hasAttributes()) return;
    for (const name of TRANSLATED_ATTRIBUTES) {
      const value = el.getAttribute(name);
      if (!value) continue;
      const english = translateAttribute(value);
      if (english !== null && english !== value) el.setAttribute(name, english);
    }
  }

  function translateTextNode(node) {
    const english = translate(node.data);
    if (english !== node.data) node.data = english;
  }

  // `textOff`: text is not translated here; `attributesOff`: nor are attributes.
  function walk(node, textOff, attributesOff) {
    if (node.nodeType === 3) {
      if (!textOff) translateTextNode(node);
      return;
    }
    if (node.nodeType !== 1 || node.hasAttribute(DRAWN_ATTRIBUTE)) return;
    if (!attributesOff) translateAttributes(node);
    const childTextOff = textOff || UNTOUCHED_TAGS.has(node.tagName) || node.matches(TEXT_SKIP);
    const childAttributesOff = attributesOff || node.matches(USER_CONTENT);
    if (childTextOff && childAttributesOff) return;
    for (let child = node.firstChild; child; child = child.nextSibling) {
      walk(child, childTextOff, childAttributesOff);
    }
  }

  /** What applies at `node` from its ancestors. */
  function inherited(node) {
    const parent = node.parentElement;
    if (!parent || parent.closest(`[${DRAWN_ATTRIBUTE}]`))
      return { textOff: true, attributesOff: true };
    return {
      textOff: UNTOUCHED_TAGS.has(parent.tagName) || parent.closest(TEXT_SKIP) !== null,
      attributesOff: parent.closest(USER_CONTENT) !== null,
    };
  }

  function translateTree(node, fromParent = inherited(node)) {
    walk(node, fromParent.textOff, fromParent.attributesOff);
  }

  function handle(records) {
    // A list drawn in parts adds many entries to one parent: what they inherit is looked up once.
    const byParent = new Map();
    const inheritedOf = (node) => {
      const parent = node.parentElement;
      let found = byParent.get(parent);
      if (!found) byParent.set(parent, (found = inherited(node)));
      return found;
    };
    for (const record of records) {
      const target = record.target;
      if (record.type === "childList") {
        for (const added of record.addedNodes)
          if (added.isConnected) translateTree(added, inheritedOf(added));
      } else if (record.type === "characterData") {
        if (target.isConnected && !inherited(target).textOff) translateTextNode(target);
      } else if (record.type === "attributes") {
        if (target.isConnected && !inherited(target).attributesOff) translateAttributes(target);
      }
    }
  }

  /** Translates the body, then keeps translating what is added or changes, until the page goes. */
  function start(body) {
    walk(body, false, false);
    const observer = new MutationObserver((records) => {
      handle(records);
      // What comes back now are this callback's own writes, already settled English; reading
      // them again would only find nothing to change.
      observer.takeRecords();
    });
    observer.observe(body, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: TRANSLATED_ATTRIBUTES,
    });
    return observer;
  }

  return { translateTree, start };
}
