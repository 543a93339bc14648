import { test } from "node:test";
import assert from "node:assert/strict";
import {
  DEFAULT_MAX_NOTES_BYTES,
  isNetworkFailure,
  isShareAddress,
  notesTooLarge,
  receivedIcon,
  senderOf,
  shareBodies,
  shareSummary,
  shareToSection,
  statusLabel,
  typeLabel,
} from "../../../../ui/app/share/share-rules.js";

let serial = 0;
const tools = {
  makeId: (prefix) => `${prefix}_new${++serial}`,
  clean: (html) => html.replace(/<script>.*?<\/script>/g, ""),
  now: 42,
};
const row = (content_type, content) => ({ content_type, content_data: { content } });

test("labels, summary, address, pending count and sender", () => {
  assert.deepEqual(["section", "group", "item", "x"].map(typeLabel), [
    "Bölüm",
    "Grup",
    "Öğe",
    "Öğe",
  ]);
  assert.deepEqual(["pending", "accepted", "rejected", "tuhaf"].map(statusLabel), [
    "Bekliyor",
    "Kabul edildi",
    "Reddedildi",
    "tuhaf",
  ]);
  assert.equal(shareSummary("item", { title: "Not" }), "Öğe: Not");
  assert.equal(shareSummary("group", { name: "Grup A" }), "Grup: Grup A");
  assert.deepEqual(["", "a", "a@b"].map(isShareAddress), [false, false, true]);
  assert.equal(senderOf({ content_data: { _share_meta: { senderEmail: "a@b" } } }), "a@b");
  assert.equal(senderOf({ content_data: { _share_meta: { senderEmail: null } } }), null);
});

test("a failed request is the network's only when it never got through", () => {
  const cases = [
    [new TypeError("Failed to fetch"), true],
    [new Error("NetworkError when attempting to fetch resource."), true],
    [{ message: "TypeError: Load failed" }, true],
    [new Error("share-not-updated"), false],
    [{ message: "JWT expired", code: "PGRST301" }, false],
    [null, false],
  ];
  for (const [error, want] of cases)
    assert.equal(isNetworkFailure(error), want, String(error?.message));
});

test("a received icon is clamped to what the section window accepts", () => {
  const cases = [
    ["🧪", "🧪"],
    ["📚📚📚", "📚📚"],
    ["ABCDEFGH".repeat(100), "ABCD"],
    ["ab😀", "ab😀"],
    ["abc😀", "abc"],
    ["", "📁"],
    [7, "📁"],
    ["    x", "📁"],
  ];
  for (const [icon, want] of cases) assert.equal(receivedIcon(icon), want, String(icon));
  const long = shareToSection(
    row("section", { name: "B", icon: "🔥".repeat(500), items: [] }),
    tools,
  );
  assert.equal(long.icon, "🔥🔥");
});

test("a shared note becomes a flat section; only known fields survive, all ids are new", () => {
  const section = shareToSection(
    row("item", {
      id: "i_eski",
      title: "Not",
      content: "<p>a</p><script>x</script>",
      images: ["data:image/png;base64,A", { x: 1 }],
      onclick: "alert(1)",
      createdAt: 1,
    }),
    tools,
  );
  assert.deepEqual(section, {
    id: section.id,
    icon: "📁",
    sortOrder: 0,
    hidden: false,
    name: "Not",
    structure: "flat",
    type: "list",
    items: [
      {
        id: section.items[0].id,
        title: "Not",
        content: "<p>a</p>",
        images: ["data:image/png;base64,A"],
        createdAt: 42,
        updatedAt: 42,
      },
    ],
    createdAt: 42,
    updatedAt: 42,
  });
  assert.match(section.id, /^s_new/);
  assert.match(section.items[0].id, /^i_new/);
});

test("a shared group and section keep their structure with fresh ids and repaired fields", () => {
  const group = shareToSection(
    row("group", { id: "g", name: 7, icon: "", sortOrder: "x", items: [{ title: 3 }, null] }),
    tools,
  );
  assert.equal(group.name, "Paylaşılan");
  assert.equal(group.structure, "grouped");
  assert.deepEqual(group.groups[0].icon, "📁");
  assert.equal(group.groups[0].sortOrder, 0);
  assert.equal(group.groups[0].name, "");
  assert.deepEqual(
    group.groups[0].items.map((n) => [n.title, n.content]),
    [["", ""]],
  );
  assert.match(group.groups[0].id, /^g_new/);

  const grouped = shareToSection(
    row("section", {
      id: "s",
      name: "",
      structure: "grouped",
      type: "grid",
      icon: "🧪",
      hidden: true,
      sortOrder: 9,
      color: "#000000",
      groups: [{ name: "A", sortOrder: 2, items: [{ title: "t", content: "<b>c</b>" }] }],
      items: [{ title: "yok" }],
    }),
    tools,
  );
  assert.deepEqual(
    [
      grouped.name,
      grouped.type,
      grouped.icon,
      grouped.hidden,
      grouped.sortOrder,
      grouped.items,
      grouped.color,
    ],
    ["Bölüm", "grid", "🧪", false, 0, undefined, undefined],
  );
  assert.equal(grouped.groups[0].sortOrder, 2);
  assert.equal(grouped.groups[0].items[0].content, "<b>c</b>");

  const flat = shareToSection(
    row("section", { structure: "flat", type: "tuhaf", items: "x" }),
    tools,
  );
  assert.deepEqual(
    [flat.structure, flat.type, flat.items, flat.groups],
    ["flat", "list", [], undefined],
  );
});

test("unreadable shares give none; bodies are listed for cleaning", () => {
  for (const bad of [
    null,
    {},
    { content_type: "item", content_data: { content: "x" } },
    row("other", {}),
  ])
    assert.equal(shareToSection(bad, tools), null);
  assert.deepEqual(shareBodies(row("item", { content: "a" })), ["a"]);
  assert.deepEqual(shareBodies(row("group", { items: [{ content: "a" }, { content: 1 }] })), [
    "a",
    "",
  ]);
  assert.deepEqual(
    shareBodies(row("section", { structure: "grouped", groups: [{ items: [{ content: "x" }] }] })),
    ["x"],
  );
  assert.deepEqual(shareBodies(row("section", { items: [{ content: "y" }, "z"] })), ["y"]);
});

test("the receiver's notes must stay within the backend's size", () => {
  assert.equal(notesTooLarge(100, 50, 200), false);
  assert.equal(notesTooLarge(100, 100, 200), true);
  assert.equal(notesTooLarge(10, 10), false);
  assert.equal(notesTooLarge(DEFAULT_MAX_NOTES_BYTES, 0), true);
});
