// Records and page steps the trash, selection and reader tests share: small sections, groups and
// notes, putting them (and a trash) into the signed-in page as a stored value would, and reading
// back what the page holds.

export const note = (id, extra = {}) => ({
  id,
  title: id,
  content: `<p>${id}</p>`,
  images: [],
  createdAt: 1,
  updatedAt: 1,
  ...extra,
});

export const flatSection = (id, name, items, extra = {}) => ({
  id,
  name,
  structure: "flat",
  type: "list",
  icon: "📚",
  color: "#ff6126",
  sortOrder: 0,
  hidden: false,
  items,
  createdAt: 1,
  updatedAt: 1,
  ...extra,
});

export function groupedSection(id, name, groups, extra = {}) {
  const section = flatSection(id, name, [], { structure: "grouped", groups, ...extra });
  delete section.items;
  return section;
}

export const group = (id, name, items, sortOrder = 0) => ({
  id,
  name,
  icon: "📁",
  items,
  sortOrder,
  createdAt: 1,
  updatedAt: 1,
});

/** Stores `sections` (and `trash` entries) as the account's values and opens the first section. */
export function putNotes(page, sections, trash = []) {
  return page.evaluate(
    async ([list, entries]) => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { saveTrash, trashState } = await import("./app/trash/trash.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      notesState.sections = list;
      trashState.items = entries;
      await persistSections();
      await saveTrash();
      openFirstSection();
    },
    [sections, trash],
  );
}

/** The page's notes list and trash, as plain values. */
export function pageState(page) {
  return page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    const { trashState } = await import("./app/trash/trash.js");
    return JSON.parse(JSON.stringify({ sections: notesState.sections, trash: trashState.items }));
  });
}

/** What the account has stored on the device under `key`. */
export function storedValue(page, key) {
  return page.evaluate((k) => window.api.load(k), key);
}

/** Note ids per list: a flat section by its name, a group as "section › group". */
export function notesLayout(sections) {
  const out = {};
  for (const s of sections) {
    if (s.structure === "grouped") {
      for (const g of s.groups) out[`${s.name} › ${g.name}`] = g.items.map((i) => i.id);
    } else {
      out[s.name] = s.items.map((i) => i.id);
    }
  }
  return out;
}

/** Texts of the elements matching `selector`, in page order. */
export const textsOf = (page, selector) =>
  page.$$eval(selector, (els) => els.map((e) => e.textContent));
