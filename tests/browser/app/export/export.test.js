// Exporting in Chromium, where files are downloads and a PDF goes to the print dialog: the open
// note as TXT, Markdown and PDF, a grouped section and a group as Markdown; and a link of a note
// opening in a new tab that knows nothing of the application.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

let page;
let context;

const env = useServerAndBrowser({
  async setUp() {
    ({ page, context } = await openSignedIn(env, "disa-aktar@ornek.com"));
  },
});

const note = (id, title, content) => ({
  id,
  title,
  content,
  images: [],
  createdAt: 1,
  updatedAt: 1,
});
const sections = [
  {
    id: "s_duz",
    name: "Düz",
    structure: "flat",
    type: "list",
    icon: "📚",
    sortOrder: 0,
    hidden: false,
    items: [
      note(
        "i_1",
        "a/b:  c",
        '<p>Bir <b>kalın</b> ve <u>altı çizili</u> söz.</p><ol><li>bir</li><span>x</span><li>üç</li></ol><p><a href="https://ornek.com/yol">bağlantı</a></p>',
      ),
      note("i_2", "", ""),
    ],
    createdAt: 1,
    updatedAt: 1,
  },
  {
    id: "s_grup",
    name: "Dersler",
    structure: "grouped",
    type: "list",
    icon: "🧪",
    sortOrder: 1,
    hidden: false,
    groups: [
      {
        id: "g_1",
        name: "Kimya",
        icon: "📁",
        sortOrder: 0,
        items: [
          note("i_3", "Asitler", "<p>pH &lt; 7</p>"),
          note("i_4", "", "<blockquote>a<br>b</blockquote>"),
        ],
        createdAt: 1,
        updatedAt: 1,
      },
    ],
    createdAt: 1,
    updatedAt: 1,
  },
];

/** The downloaded file's name and text after `act` (a click that starts a download). */
async function download(act) {
  const [file] = await Promise.all([page.waitForEvent("download"), act()]);
  return { name: file.suggestedFilename(), text: await readFile(await file.path(), "utf8") };
}

async function openNote(sectionId, itemId) {
  await page.evaluate(
    async ([s, i]) => {
      const { openSection } = await import("./app/views/navigation.js");
      const { openItemEditor } = await import("./app/editor/editor.js");
      openSection(s);
      openItemEditor(i);
    },
    [sectionId, itemId],
  );
  await page.waitForSelector("#item-editor-view:not([hidden])");
}

async function fromEditorMenu(id) {
  await page.click("#btn-editor-more");
  return page.click(id);
}

test("the open note as TXT and Markdown downloads; an empty note gives belge.md with its heading", async () => {
  await page.evaluate(async (list) => {
    const { notesState, persistSections } = await import("./app/state/notes.js");
    notesState.sections = list;
    await persistSections();
  }, sections);
  await openNote("s_duz", "i_1");

  const txt = await download(() => fromEditorMenu("#btn-export-txt"));
  assert.equal(txt.name, "a-b- c.txt");
  assert.equal(txt.text, "\uFEFFBir kalın ve altı çizili söz.\nbir\nxüç\nbağlantı");

  const md = await download(() => fromEditorMenu("#btn-export-md"));
  assert.equal(md.name, "a-b- c.md");
  assert.equal(
    md.text,
    "\uFEFF# a/b:  c\n\nBir **kalın** ve altı çizili söz.\n\n1. bir\n3. üç\n\n[bağlantı](https://ornek.com/yol)",
  );

  await openNote("s_duz", "i_2");
  const empty = await download(() => fromEditorMenu("#btn-export-md"));
  assert.deepEqual(empty, { name: "belge.md", text: "\uFEFF# Başlıksız\n\n" });
});

test("PDF in a browser goes to the print dialog with the note's own document", async () => {
  await openNote("s_duz", "i_1");
  const result = await page.evaluate(async () => {
    const { exportNotePdf } = await import("./app/export/export-commands.js");
    const done = exportNotePdf();
    const frame = document.querySelector("iframe[sandbox]");
    return {
      result: await done,
      doc: frame?.srcdoc ?? null,
      sandbox: frame?.getAttribute("sandbox"),
    };
  });
  assert.deepEqual(result.result, { ok: true, printed: true });
  assert.equal(result.sandbox, "allow-same-origin allow-modals");
  assert.match(
    result.doc,
    /^<!doctype html><html lang="tr"><head><meta charset="utf-8"><title>a\/b: {2}c<\/title>/,
  );
  assert.match(result.doc, /<p>Bir <b>kalın<\/b> ve <u>altı çizili<\/u> söz\.<\/p>/);
});

test("a grouped section and its group as one Markdown file each", async () => {
  await page.evaluate(async () => {
    const { openSection, openGroup } = await import("./app/views/navigation.js");
    openSection("s_grup");
    openGroup("g_1");
  });
  const group = await download(async () => {
    await page.click("#btn-group-more");
    await page.click("#btn-export-group-md");
  });
  assert.equal(group.name, "Dersler - Kimya.md");
  const body = "## Kimya\n\n### Asitler\n\npH < 7\n\n### Başlıksız\n\n> a  \n> b\n";
  assert.equal(group.text, `\uFEFF# 🧪 Dersler\n\n${body}`);

  // From the sidebar entry's own menu.
  await page.click(".nav-btn[data-section-id='s_grup']", { button: "right" });
  const section = await download(() =>
    page.click("#context-menu >> text=📄 Markdown Olarak Dışa Aktar"),
  );
  assert.deepEqual(section, { name: "Dersler.md", text: `\uFEFF# 🧪 Dersler\n\n${body}` });
});

test("a link in a note opens in a new tab without access to the application", async () => {
  await context.route("https://ornek.com/**", (route) =>
    route.fulfill({ contentType: "text/html", body: "<title>dış</title>" }),
  );
  await openNote("s_duz", "i_1");
  const [opened] = await Promise.all([
    context.waitForEvent("page"),
    page.click("#editor-content a"),
  ]);
  await opened.waitForLoadState();
  assert.equal(opened.url(), "https://ornek.com/yol");
  assert.equal(await opened.evaluate(() => window.opener), null);
  assert.equal(new URL(page.url()).pathname, "/");
  assert.equal(await page.isVisible("#item-editor-view"), true);
  const refused = await page.evaluate(() => window.api.openExternal("javascript:alert(1)"));
  assert.deepEqual(refused, { ok: false, error: "Gecersiz baglanti" });
  await opened.close();
});
