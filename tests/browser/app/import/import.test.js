// Importing files as notes in Chromium: Markdown, text and a PDF made by the browser itself, each
// through the chooser, the preview and confirmation; a PDF read in a worker with progress and
// cancelled, and read in the page where no worker can start; a PDF without text, a file over the
// size limit, a binary file renamed .md, and a grouped section without an open group.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

let page;
let pdfMaker;
const dialogs = [];

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "ice-aktar@ornek.com"));
    page.removeAllListeners("dialog");
    page.on("dialog", (d) => {
      dialogs.push(d.message());
      d.dismiss();
    });
    pdfMaker = await env.browser.newPage();
  },
});

/** A PDF printed by Chromium from `html` (one page per `.page`). */
async function makePdf(html) {
  await pdfMaker.setContent(`<style>.page{break-after:page;font:16px sans-serif}</style>${html}`);
  return pdfMaker.pdf({ format: "A5" });
}

const seed = (list) =>
  page.evaluate(async (l) => {
    const { notesState, persistSections } = await import("./app/state/notes.js");
    const { openFirstSection } = await import("./app/views/navigation.js");
    notesState.sections = l;
    await persistSections();
    openFirstSection();
  }, list);

const itemsOf = () =>
  page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    const s = notesState.sections[0];
    return JSON.parse(JSON.stringify(s.items ?? s.groups.flatMap((g) => g.items)));
  });

const flatSection = () => ({
  id: "s_1",
  name: "Okuma",
  structure: "flat",
  type: "list",
  icon: "📚",
  sortOrder: 0,
  hidden: false,
  items: [],
  createdAt: 1,
  updatedAt: 1,
});

/** Chooses `file` through "İçe aktar…" of the section's ⋯ menu. */
async function chooseFile(file) {
  await page.click("#btn-section-more");
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.click("#btn-import-section"),
  ]);
  await chooser.setFiles(file);
}

/** The message boxes shown once the first one has come. */
async function messageBoxes() {
  for (let waited = 0; dialogs.length === 0 && waited < 120000; waited += 50)
    await new Promise((resolve) => setTimeout(resolve, 50));
  return [...dialogs];
}

const previewReady = () =>
  page.waitForSelector("#import-confirm:not([disabled])", { timeout: 120000 });

test("a Markdown file keeps its structure, shows markup as text, and lands cleaned in the section", async () => {
  await seed([flatSection()]);
  const markdown = [
    "# Başlık #",
    "",
    "**kalın** ve <script>alert(1)</script> [bağ](https://ornek.com/a_b) [kötü](javascript:alert(1))",
    "",
    "- bir",
    "  - iki",
    "",
    "| A | B |",
    "|---|---|",
    "| 1 | 2 |",
    "",
    "```",
    "a < b && c",
    "```",
  ].join("\n");
  await chooseFile({
    name: "Notlarım.MDOWN",
    mimeType: "text/markdown",
    buffer: Buffer.from(markdown),
  });
  await previewReady();
  assert.equal(await page.inputValue("#import-title"), "Notlarım");
  assert.equal(await page.getAttribute("#import-preview", "class"), "import-preview rendered");
  assert.equal(await page.textContent("#import-status"), "Markdown biçimi korunarak aktarılacak.");
  assert.equal(await page.locator("#import-preview h1").textContent(), "Başlık");
  assert.equal(await page.locator("#import-preview script").count(), 0);
  assert.match(await page.textContent("#import-preview"), /<script>alert\(1\)<\/script>/);
  await page.fill("#import-title", "  Plan  ");
  await page.click("#import-confirm");
  await page.waitForSelector("#import-modal", { state: "hidden" });

  const [note] = await itemsOf();
  assert.equal(note.title, "Plan");
  assert.match(note.id, /^i_/);
  assert.deepEqual(note.images, []);
  assert.equal(
    note.content,
    [
      "<h1>Başlık</h1>",
      '<p><strong>kalın</strong> ve &lt;script&gt;alert(1)&lt;/script&gt; <a href="https://ornek.com/a_b" target="_blank" rel="noopener noreferrer">bağ</a> kötü)</p>',
      "<ul><li>bir</li><li>iki</li></ul>",
      "<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></table>",
      "<pre><code>a &lt; b &amp;&amp; c</code></pre>",
    ].join("\n"),
  );
  assert.equal(
    await page.locator("#items-container .note-row, #items-container .note-card").count(),
    1,
  );
});

test("a text file gives paragraphs and line breaks; a text PDF gives its pages' text", async () => {
  await seed([flatSection()]);
  await chooseFile({
    name: "metin.txt",
    mimeType: "text/plain",
    buffer: Buffer.from("bir\r\n\r\n\r\niki\nüç & <b>"),
  });
  await previewReady();
  assert.equal(await page.getAttribute("#import-preview", "class"), "import-preview");
  assert.equal(await page.textContent("#import-status"), "");
  await page.click("#import-confirm");
  await page.waitForSelector("#import-modal", { state: "hidden" });

  const pdf = await makePdf(
    '<div class="page">Birinci sayfa</div><div class="page">İkinci sayfa</div>',
  );
  await chooseFile({ name: "rapor.pdf", mimeType: "application/pdf", buffer: pdf });
  await previewReady();
  assert.equal(await page.inputValue("#import-title"), "rapor");
  assert.equal(await page.textContent("#import-status"), "PDF metni düz metin olarak aktarılacak.");
  await page.click("#import-confirm");
  await page.waitForSelector("#import-modal", { state: "hidden" });

  const [text, fromPdf] = await itemsOf();
  assert.equal(text.content, "<p>bir</p><p>iki<br>üç &amp; &lt;b&gt;</p>");
  assert.equal(fromPdf.title, "rapor");
  assert.equal(fromPdf.content, "<p>Birinci sayfa</p><p>İkinci sayfa</p>");
});

/** Records the page's workers from now on: each one's script and whether it was ended. */
const recordWorkers = () =>
  page.evaluate(() => {
    const Real = globalThis.Worker;
    globalThis.startedWorkers = [];
    globalThis.Worker = class extends Real {
      constructor(url, options) {
        super(url, options);
        this.record = { url: String(url), ended: false };
        globalThis.startedWorkers.push(this.record);
      }
      terminate() {
        this.record.ended = true;
        super.terminate();
      }
    };
  });

test("a PDF is read in a worker page by page, the page never loads PDF.js, and cancel ends it", async () => {
  await seed([flatSection()]);
  await recordWorkers();
  // Cancel within the task that shows the first page's progress: the reading cannot have
  // finished in the page's eyes by then, however fast the machine.
  await page.evaluate(() => {
    const line = document.getElementById("import-status");
    globalThis.statusAtCancel = new Promise((resolve) => {
      new MutationObserver((_, observer) => {
        if (!line.querySelector(".import-progress")) return;
        observer.disconnect();
        const shown = line.textContent;
        document.getElementById("import-cancel").click();
        resolve(shown);
      }).observe(line, { childList: true, subtree: true });
    });
  });
  const pages = Array.from({ length: 150 }, (_, p) => `<div class="page">Sayfa ${p + 1}</div>`);
  await chooseFile({
    name: "uzun.pdf",
    mimeType: "application/pdf",
    buffer: await makePdf(pages.join("")),
  });
  const status = await page.evaluate(() => globalThis.statusAtCancel);
  assert.match(status, /^PDF okunuyor…\d+ \/ 150$/);
  assert.equal(await page.isVisible("#import-modal"), false);
  const workers = await page.evaluate(() => globalThis.startedWorkers);
  assert.deepEqual(workers, [{ url: workers[0].url, ended: true }]);
  assert.match(workers[0].url, /\/app\/import\/pdf-worker\.js$/);
  assert.equal(await page.evaluate(() => typeof globalThis.pdfjsLib), "undefined");
  assert.deepEqual(await itemsOf(), []);
});

test("where no module worker can start, a PDF is read and converted in the page", async () => {
  await seed([flatSection()]);
  await page.evaluate(() => {
    const Real = globalThis.Worker;
    globalThis.workerBeforeTest = Real;
    globalThis.Worker = class extends Real {
      constructor(url, options) {
        if (options?.type === "module") throw new TypeError("module workers unsupported");
        super(url, options);
      }
    };
  });
  try {
    const pdf = await makePdf('<div class="page">Birinci</div><div class="page">İkinci</div>');
    await chooseFile({ name: "yedek.pdf", mimeType: "application/pdf", buffer: pdf });
    await previewReady();
    await page.click("#import-confirm");
    await page.waitForSelector("#import-modal", { state: "hidden" });
    const [note] = await itemsOf();
    assert.equal(note.content, "<p>Birinci</p><p>İkinci</p>");
    assert.equal(await page.evaluate(() => typeof globalThis.pdfjsLib), "object");
  } finally {
    await page.evaluate(() => {
      globalThis.Worker = globalThis.workerBeforeTest;
    });
  }
});

test("a PDF without text, a file over the limit and a file that is not text add nothing; a grouped section's first group takes an import", async () => {
  await seed([flatSection()]);
  dialogs.length = 0;
  const scan = await makePdf(
    '<div class="page"><svg width="200" height="80"><rect width="200" height="80" fill="#333"/></svg></div>',
  );
  await chooseFile({ name: "tarama.pdf", mimeType: "application/pdf", buffer: scan });
  // The PDF reader loads on first use: on a busy machine that takes a while.
  await page.waitForFunction(() => document.getElementById("import-modal").hidden, null, {
    timeout: 120000,
    polling: 100,
  });
  assert.deepEqual(await messageBoxes(), [
    "Bu PDF'de çıkarılabilir metin bulunamadı (taranmış görüntü olabilir).",
  ]);

  // A file that says it is one byte over 200 MB: the chooser hands it over without it being read.
  dialogs.length = 0;
  await page.evaluate(() => {
    const click = HTMLInputElement.prototype.click;
    HTMLInputElement.prototype.click = function chooseBig() {
      HTMLInputElement.prototype.click = click;
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(16)], "büyük.md"));
      Object.defineProperty(files.files[0], "size", { value: 200 * 1024 * 1024 + 1 });
      this.files = files.files;
      this.dispatchEvent(new Event("change"));
    };
  });
  await page.click("#btn-section-more");
  await page.click("#btn-import-section");
  assert.deepEqual(await messageBoxes(), ["Dosya çok büyük (en fazla 200 MB)."]);
  assert.equal(await page.isVisible("#import-modal"), false);
  assert.deepEqual(await itemsOf(), []);

  // A PNG renamed .md: the preview says it is not text and Import stays off.
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    Buffer.from(Array.from({ length: 600 }, (_, i) => (i * 151 + 7) % 256)),
  ]);
  await chooseFile({ name: "resim.md", mimeType: "text/markdown", buffer: png });
  await page.waitForSelector("#import-preview .import-not-text");
  assert.equal(await page.textContent("#import-preview"), "Bu dosya metin gibi görünmüyor.");
  assert.equal(await page.isDisabled("#import-confirm"), true);
  await page.click("#import-cancel");
  assert.deepEqual(await itemsOf(), []);

  // A grouped section with its group view closed: "İçe aktar…" is there, and the first group by
  // its order receives the note.
  const groupOf = (id, sortOrder) => ({
    id,
    name: id,
    icon: "📁",
    sortOrder,
    items: [],
    createdAt: 1,
    updatedAt: 1,
  });
  await seed([
    { ...flatSection(), structure: "grouped", groups: [groupOf("g_2", 1), groupOf("g_1", 0)] },
  ]);
  await chooseFile({ name: "not.txt", mimeType: "text/plain", buffer: Buffer.from("x") });
  await previewReady();
  await page.click("#import-confirm");
  await page.waitForSelector("#import-modal", { state: "hidden" });
  const groups = await page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    return notesState.sections[0].groups.map((g) => [g.id, g.items.map((i) => i.title)]);
  });
  assert.deepEqual(groups, [
    ["g_2", []],
    ["g_1", ["not"]],
  ]);
});
