import { test } from "node:test";
import assert from "node:assert/strict";
import {
  countRestoreStats,
  countsText,
  createSectionPreparer,
  effectLine,
  numberAfter,
  prepareImportedSections,
  replaceDetailPieces,
  replaceNeedsQuestion,
  settingsFromBackup,
  uniqueName,
  usedInList,
} from "../../../../ui/app/backup/restore-rules.js";

const NOW = 1_700_000_000_000;
/** Identifiers drawn in order, so that tests can name them. */
function drawIds() {
  let n = 0;
  return (prefix) => `${prefix}_new${(n += 1)}`;
}
const prepare = (incoming, options = {}) =>
  prepareImportedSections(incoming, { now: () => NOW, makeUid: drawIds(), ...options });

const note = (id, extra = {}) => ({
  id,
  title: id,
  content: `<p>${id}</p>`,
  images: [],
  createdAt: 1,
  updatedAt: 2,
  ...extra,
});
const flat = (id, name, items = [], extra = {}) => ({
  id,
  name,
  structure: "flat",
  type: "list",
  icon: "📚",
  color: "#4f9dff",
  sortOrder: 0,
  hidden: false,
  items,
  createdAt: 1,
  updatedAt: 2,
  ...extra,
});

test("a well-formed section comes through unchanged, field for field", () => {
  const grouped = {
    id: "s_g",
    name: "Dersler",
    structure: "grouped",
    type: "grid",
    icon: "🧪",
    color: "#B07CFF",
    sortOrder: 3,
    hidden: false,
    groups: [
      {
        id: "g_1",
        name: "Genel",
        icon: "📁",
        items: [note("i_1"), note("i_2")],
        sortOrder: 0,
        createdAt: 5,
        updatedAt: 6,
      },
    ],
    createdAt: 1,
    updatedAt: 2,
  };
  const source = [flat("s_f", "Günlük", [note("i_3", { images: ["data:x"] })]), grouped];
  const prepared = prepare(source);
  assert.deepEqual(prepared, source);
  assert.equal(JSON.stringify(prepared), JSON.stringify(source), "fields keep the app's order");
  assert.notEqual(prepared[0].items[0].images, source[0].items[0].images, "images are copied");
});

test("hostile and damaged records are rebuilt field by field", () => {
  const cases = [
    {
      what: "elements that are not records are skipped at every level; index counts them",
      incoming: [
        null,
        7,
        "s",
        ["array"],
        {
          id: "s_a",
          name: "A",
          items: [null, "x", note("i_a")],
        },
      ],
      check: (out) => {
        assert.equal(out.length, 1);
        assert.equal(out[0].sortOrder, 4);
        assert.deepEqual(
          out[0].items.map((i) => i.id),
          ["i_a"],
        );
      },
    },
    {
      what: "bad identifiers are replaced: wrong type, characters, length, empty",
      incoming: [
        { id: 42, name: "A" },
        { id: "s bad", name: "B" },
        { id: "x".repeat(81), name: "C" },
        { id: "", name: "D" },
        { id: "x".repeat(80), name: "E" },
        { id: "<img onerror=1>", name: "F" },
      ],
      check: (out) =>
        assert.deepEqual(
          out.map((s) => s.id),
          ["s_new1", "s_new2", "s_new3", "s_new4", "x".repeat(80), "s_new5"],
        ),
    },
    {
      what: "a repeated identifier keeps the first; notes, groups and sections share one pool",
      incoming: [
        { id: "dup", name: "A", items: [note("dup"), note("i_1"), note("i_1")] },
        { id: "dup", name: "B" },
      ],
      check: (out) => {
        assert.equal(out[0].id, "dup");
        assert.deepEqual(
          out[0].items.map((i) => i.id),
          ["i_new1", "i_1", "i_new2"],
        );
        assert.equal(out[1].id, "s_new3");
      },
    },
    {
      what: "names, titles and icons: trimmed; not text or blank gives the fallback",
      incoming: [
        { name: "  Ad  ", icon: "  ", items: [{ title: 12 }, { title: "  " }, { title: " T " }] },
        { name: { x: 1 }, icon: ["🧪"], structure: "grouped", groups: [{ name: "", icon: 5 }] },
      ],
      check: (out) => {
        assert.equal(out[0].name, "Ad");
        assert.equal(out[0].icon, "📁");
        assert.deepEqual(
          out[0].items.map((i) => i.title),
          ["Başlıksız", "Başlıksız", "T"],
        );
        assert.equal(out[1].name, "İçe Aktarılan Bölüm");
        assert.equal(out[1].groups[0].name, "Grup");
        assert.equal(out[1].groups[0].icon, "📁");
      },
    },
    {
      what: "structure and type only as written exactly; a flat section gets no groups",
      incoming: [
        { structure: "Grouped", groups: [{ items: [note("i_g")] }], items: [note("i_f")] },
        { structure: "grouped", items: [note("i_x")], type: "GRID" },
        { type: "grid", groups: [{}] },
      ],
      check: (out) => {
        assert.equal(out[0].structure, "flat");
        assert.equal("groups" in out[0], false);
        assert.deepEqual(
          out[0].items.map((i) => i.id),
          ["i_f"],
        );
        assert.equal(out[1].structure, "grouped");
        assert.deepEqual(out[1].groups, []);
        assert.equal("items" in out[1], false);
        assert.equal(out[1].type, "list");
        assert.equal(out[2].type, "grid");
        assert.deepEqual(out[2].items, []);
      },
    },
    {
      what: "colours: six hex digits only",
      incoming: [
        { color: "#FFF" },
        { color: "red" },
        { color: "#a1b2c3" },
        { color: "#a1b2c3;x" },
        { color: 0xffffff },
      ],
      check: (out) =>
        assert.deepEqual(
          out.map((s) => s.color),
          ["#ff6126", "#ff6126", "#a1b2c3", "#ff6126", "#ff6126"],
        ),
    },
    {
      what: "numbers: finite only; times within a date's range; order within safe integers",
      incoming: [
        { sortOrder: "3", createdAt: "1", updatedAt: NaN },
        { sortOrder: Infinity, createdAt: 1e308, updatedAt: -1e17 },
        { sortOrder: 1e300, createdAt: 8.64e15, updatedAt: 0 },
        { sortOrder: -2.5, createdAt: -5, updatedAt: 1e20 },
      ],
      check: (out) => {
        assert.deepEqual(
          out.map((s) => s.sortOrder),
          [0, 1, 2, -2.5],
        );
        assert.deepEqual(
          out.map((s) => [s.createdAt, s.updatedAt]),
          [
            [NOW, NOW],
            [NOW, NOW],
            [8.64e15, 0],
            [-5, NOW],
          ],
        );
      },
    },
    {
      what: "notes: content only as text, images only as a list, nothing else carried",
      incoming: [
        {
          recovery: true,
          extra: "x",
          items: [{ id: "i_1", content: { html: 1 }, images: "x", evil: "y", title: "T" }],
        },
      ],
      check: (out) => {
        assert.deepEqual(Object.keys(out[0]), [
          "id",
          "name",
          "structure",
          "type",
          "icon",
          "color",
          "sortOrder",
          "hidden",
          "items",
          "createdAt",
          "updatedAt",
        ]);
        assert.deepEqual(out[0].items[0], {
          id: "i_1",
          title: "T",
          content: "",
          images: [],
          createdAt: NOW,
          updatedAt: NOW,
        });
      },
    },
    {
      what: "hidden is false unless kept, and kept only when exactly true",
      incoming: [{ hidden: true }, { hidden: "true" }, { hidden: 1 }],
      options: { preserveHidden: true },
      check: (out) =>
        assert.deepEqual(
          out.map((s) => s.hidden),
          [true, false, false],
        ),
    },
    {
      what: "not an array at all",
      incoming: { sections: [flat("s", "A")] },
      check: (out) => assert.deepEqual(out, []),
    },
  ];
  for (const c of cases) {
    const out = prepare(c.incoming, c.options);
    try {
      c.check(out);
    } catch (error) {
      error.message = `${c.what}: ${error.message}`;
      throw error;
    }
  }
  assert.equal(prepare([{ hidden: true }])[0].hidden, false, "hidden dropped without the option");
});

test("identifiers are drawn in order: section name, section, then notes (or group notes, then group)", () => {
  const out = prepare(
    [
      { id: "s_keep", structure: "grouped", groups: [{ id: "g_keep", items: [note("i_keep")] }] },
      { id: "s_keep", items: [note("i_keep")] },
    ],
    { freshIds: true },
  );
  assert.equal(out[0].id, "s_new1");
  assert.equal(out[0].groups[0].items[0].id, "i_new2");
  assert.equal(out[0].groups[0].id, "g_new3");
  assert.equal(out[1].id, "s_new4");
  assert.equal(out[1].items[0].id, "i_new5");
});

test("merge: fresh identifiers clear of those in use, names unique under Turkish case rules", () => {
  const existing = [
    flat("s_1", "İş", [note("i_1")]),
    flat("s_2", "Kitap (2)", [], {
      structure: "grouped",
      groups: [{ id: "g_1", items: [note("i_2")] }],
    }),
    flat("s_3", "IRMAK"),
  ];
  const used = usedInList(existing);
  assert.deepEqual([...used.ids].sort(), ["g_1", "i_1", "i_2", "s_1", "s_2", "s_3"]);
  const taken = new Set(["s_new1", "i_new2"]);
  for (const id of used.ids) taken.add(id);
  const out = prepare(
    [
      flat("s_1", "iş", [note("i_1")]),
      flat("s_x", "Kitap"),
      flat("s_y", "kitap"),
      flat("s_z", "ırmak"),
      flat("s_w", "irmak"),
      flat("s_v", "iş"),
    ],
    { usedIds: taken, usedNames: used.names, freshIds: true },
  );
  assert.deepEqual(
    out.map((s) => s.name),
    ["iş (2)", "Kitap", "kitap (3)", "ırmak (2)", "irmak", "iş (3)"],
  );
  const ids = out.flatMap((s) => [s.id, ...s.items.map((i) => i.id)]);
  assert.equal(new Set(ids).size, ids.length);
  for (const id of ids) assert.equal(used.ids.has(id), false, `${id} was in use`);
  assert.equal(ids.includes("s_new1") || ids.includes("i_new2"), false);
});

test("uniqueName counts on from the first free number and records its choice", () => {
  const names = new Set(["a", "a (2)"]);
  assert.equal(uniqueName("A", names), "A (3)");
  assert.equal(uniqueName("A", names), "A (4)");
  assert.equal(uniqueName("B", names), "B");
  assert.equal(names.has("b"), true);
});

test("many sections of one name are told apart in one pass, not a count from 2 for each", () => {
  class CountingSet extends Set {
    looks = 0;
    has(value) {
      this.looks += 1;
      return super.has(value);
    }
  }
  const names = new CountingSet(["ders", "ders (3)"]);
  const { prepare } = createSectionPreparer({ usedNames: names });
  const chosen = Array.from({ length: 2000 }, (_, i) => prepare({ name: "Ders" }, i).name);
  assert.deepEqual(chosen.slice(0, 4), ["Ders (2)", "Ders (4)", "Ders (5)", "Ders (6)"]);
  assert.equal(new Set(chosen).size, chosen.length);
  assert.ok(names.looks < 3 * chosen.length, `${names.looks} look-ups for ${chosen.length} names`);
});

test("merged sections follow the existing ones in their own order", () => {
  const cases = [
    { existing: [0, 1, 5], incoming: [2, 0, 2, 1], want: [6, 7, 8, 9], order: [1, 3, 0, 2] },
    { existing: [], incoming: [3, 3], want: [0, 1], order: [0, 1] },
    { existing: ["x", 2], incoming: [9], want: [3], order: [0] },
  ];
  for (const c of cases) {
    const existing = c.existing.map((n, i) => ({ id: `e${i}`, sortOrder: n }));
    const prepared = c.incoming.map((n, i) => ({ id: `p${i}`, sortOrder: n, hidden: true }));
    const sorted = numberAfter(existing, prepared);
    assert.deepEqual(
      sorted.map((s) => s.id),
      c.order.map((i) => `p${i}`),
    );
    assert.deepEqual(
      sorted.map((s) => s.sortOrder),
      c.want,
    );
    assert.equal(
      sorted.every((s) => s.hidden === false),
      true,
    );
  }
});

test("counts and their text", () => {
  const list = [
    flat("a", "A", [note("1"), null, note("2")]),
    {
      structure: "grouped",
      items: [note("ignored")],
      groups: [{ items: [note("3")] }, null, { items: "x" }],
    },
    "nope",
    { structure: "Grouped", groups: [{ items: [note("4")] }] },
  ];
  const stats = countRestoreStats(list);
  assert.deepEqual(stats, { sections: 3, groups: 2, notes: 3 });
  assert.equal(countsText(stats), "3 bölüm · 3 not · 2 grup");
  assert.equal(countsText({ sections: 1, notes: 0, groups: 0 }), "1 bölüm · 0 not");
  assert.equal(
    countsText({ sections: 2, notes: 1250, groups: 0 }, (n) => n.toLocaleString("tr-TR")),
    "2 bölüm · 1.250 not",
  );
  assert.deepEqual(countRestoreStats("x"), { sections: 0, groups: 0, notes: 0 });
});

test("the effect line and the confirm label follow the mode and what the account holds", () => {
  const incoming = { sections: 2, notes: 5, groups: 0, text: "2 bölüm · 5 not" };
  const some = { sections: 3, notes: 12, groups: 2, text: "3 bölüm · 12 not · 2 grup" };
  const none = { sections: 0, notes: 0, groups: 0, text: "0 bölüm · 0 not" };
  const cases = [
    [
      "replace",
      some,
      "Bu hesaptaki 3 bölüm · 12 not · 2 grup silinecek ve geri dönüşüm kutusu boşaltılacak. Yerine yedekteki 2 bölüm · 5 not yüklenecek. Bu işlem geri alınamaz.",
      true,
      "Mevcut Verileri Sil ve Yükle",
    ],
    [
      "replace",
      none,
      "Bu hesapta mevcut bölüm yok. Yedekteki 2 bölüm · 5 not yüklenecek.",
      true,
      "Mevcut Verileri Sil ve Yükle",
    ],
    [
      "merge",
      some,
      "Mevcut 3 bölüm · 12 not · 2 grup olduğu gibi korunacak. Yedekteki 2 bölüm · 5 not ayrı bölümler olarak eklenecek.",
      false,
      "Üzerine Ekle",
    ],
    [
      "merge",
      none,
      "Bu hesapta mevcut bölüm yok. Yedekteki 2 bölüm · 5 not eklenecek.",
      false,
      "Üzerine Ekle",
    ],
  ];
  for (const [mode, current, text, danger, label] of cases) {
    const line = effectLine(mode, current, incoming);
    assert.equal(line.pieces.join(""), text);
    assert.equal(line.danger, danger);
    assert.equal(line.confirmLabel, label);
  }
});

test("replace asks only when something would be deleted; the detail names it all", () => {
  const none = { sections: 0, notes: 0 };
  assert.equal(replaceNeedsQuestion(none, 0), false);
  assert.equal(replaceNeedsQuestion(none, 1), true);
  assert.equal(replaceNeedsQuestion({ sections: 1, notes: 0 }, 0), true);
  assert.equal(
    replaceDetailPieces({
      current: "1 bölüm · 2 not",
      trashCount: 0,
      incoming: "3 bölüm · 4 not",
    }).join(""),
    "Silinecek: 1 bölüm · 2 not\nYüklenecek: 3 bölüm · 4 not\n\nBu işlem geri alınamaz.",
  );
  assert.equal(
    replaceDetailPieces({
      current: "1 bölüm · 2 not",
      trashCount: "5",
      incoming: "3 bölüm · 4 not",
    }).join(""),
    "Silinecek: 1 bölüm · 2 not · 5 geri dönüşüm kaydı\nYüklenecek: 3 bölüm · 4 not\n\nBu işlem geri alınamaz.",
  );
});

test("replace takes only the hidden sections and the sidebar flag from the backup's settings", () => {
  const prepared = [
    { id: "s_a", hidden: true },
    { id: "s_b", hidden: false },
    { id: "s_c", hidden: false },
  ];
  const cases = [
    [undefined, { hiddenSections: { s_a: true } }],
    ["x", { hiddenSections: { s_a: true } }],
    [
      {
        hiddenSections: { s_b: true, s_c: "yes", gone: true },
        sidebarHidden: true,
        theme: "light",
      },
      { hiddenSections: { s_a: true, s_b: true }, sidebarHidden: true },
    ],
    [{ hiddenSections: ["s_b"], sidebarHidden: "no" }, { hiddenSections: { s_a: true } }],
  ];
  for (const [backupSettings, want] of cases)
    assert.deepEqual(settingsFromBackup(prepared, backupSettings), want);
});
