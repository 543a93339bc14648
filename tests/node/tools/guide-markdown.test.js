import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { parseGuide, topicHtml } from "../../../tools/guide/guide-markdown.js";

const source = (name) =>
  readFileSync(new URL(`../../../ui/guide/${name}`, import.meta.url), "utf8");

test("a topic's Markdown becomes its HTML, user-visible text escaped", () => {
  const cases = [
    [
      "Bir **kalın** ve *eğik*\nsatır.",
      "<p>Bir <strong>kalın</strong> ve <em>eğik</em> satır.</p>",
    ],
    [
      "## Başlık\n\n- a `Ctrl+K`\n- b",
      "<h3>Başlık</h3>\n<ul><li>a <kbd>Ctrl+K</kbd></li><li>b</li></ul>",
    ],
    ["1. bir\n2. iki", "<ol><li>bir</li><li>iki</li></ol>"],
    [
      "| A | B |\n| --- | --- |\n| 1 | <x> |",
      "<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><td>1</td><td>&lt;x&gt;</td></tr></tbody></table>",
    ],
  ];
  for (const [markdown, html] of cases) assert.equal(topicHtml(markdown), html);
});

test("the source gives the table's fields and one topic per heading, each with its id", () => {
  const table = parseGuide(
    "---\ntitle: T\npdf: a.pdf\n---\n# Bir {#bir}\n\nx\n\n# İki {#i-ki}\ny\n",
  );
  assert.equal(table.title, "T");
  assert.equal(table.pdf, "a.pdf");
  assert.deepEqual(
    table.sections.map((s) => [s.id, s.title, s.html]),
    [
      ["bir", "Bir", "<p>x</p>"],
      ["i-ki", "İki", "<p>y</p>"],
    ],
  );
  assert.throws(() => parseGuide("# no front matter"), /front matter/);
  assert.throws(() => parseGuide("---\nx: 1\n---\n# Kimliksiz\n"), /without an id/);
});

// The eight topics with their subheadings, in order, in both languages.
const TOPICS = {
  "guide-content.md": {
    pdf: "velora-kullanim-kilavuzu.pdf",
    title: "Kullanım kılavuzu",
    topics: [
      ["hos-geldin", "Hoş geldin", ["Üç fikir"]],
      ["i-lk-not", "İlk not", ["Hesap", "İlk bölüm", "İlk not"]],
      ["bolumler-ve-notlar", "Bölümler ve notlar", ["Düzen", "Hızlı işlemler", "Toplu işlem"]],
      ["yazma-arama-okuma", "Yazma, arama, okuma", ["Editör", "Arama", "Kitap gibi oku"]],
      ["sesten-metne", "Sesten metne", []],
      [
        "yedek-disa-aktarma-paylasim",
        "Yedek, dışa aktarma, paylaşım",
        ["Otomatik yedek", "JSON yedek", "Dışa ve içe aktarma", "Paylaşım"],
      ],
      ["hesaplar-ve-ayarlar", "Hesaplar ve ayarlar", ["Birden fazla hesap", "Görünüm"]],
      [
        "kisayollar-ve-sorun-giderme",
        "Kısayollar ve sorun giderme",
        ["Kısayollar", "Sorun giderme"],
      ],
    ],
  },
  "guide-content.en.md": {
    pdf: "velora-user-guide.pdf",
    title: "User guide",
    topics: [
      ["welcome", "Welcome", ["Three ideas"]],
      ["the-first-note", "The first note", ["Sign in", "Create a section", "Create a note"]],
      ["sections-and-notes", "Sections and notes", ["Layout", "Quick actions", "Bulk actions"]],
      [
        "writing-search-reading",
        "Writing, search, reading",
        ["The editor", "Search", "Read like a book"],
      ],
      ["speech-to-text", "Speech to text", []],
      [
        "backup-export-sharing",
        "Backup, export, sharing",
        ["Automatic backup", "JSON backup", "Import and export", "Sharing"],
      ],
      ["accounts-and-settings", "Accounts and settings", ["Multiple accounts", "Appearance"]],
      [
        "shortcuts-and-troubleshooting",
        "Shortcuts and troubleshooting",
        ["Shortcuts", "Troubleshooting"],
      ],
    ],
  },
};

test("both guides have the eight topics and their subheadings, and one shortcut table", () => {
  for (const [file, want] of Object.entries(TOPICS)) {
    const table = parseGuide(source(file));
    assert.equal(table.version, "1.0");
    assert.equal(table.title, want.title);
    assert.equal(table.pdf, want.pdf);
    const got = table.sections.map((s) => [
      s.id,
      s.title,
      [...s.html.matchAll(/<h3>(.*?)<\/h3>/g)].map((m) => m[1]),
    ]);
    assert.deepEqual(got, want.topics, file);
    assert.equal(
      table.sections
        .map((s) => s.html)
        .join("")
        .match(/<table>/g).length,
      1,
      file,
    );
  }
});
