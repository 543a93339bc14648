// Backups and restores in Chromium as a user makes them: the download, the restore window in
// both modes, damaged files, a failed write, a value too large for the backend, and a large
// backup with its progress.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { generateNotebook } from "../../../../bench/ui/notebook.js";
import { startServer } from "../../../support/server.js";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

const files = mkdtempSync(path.join(tmpdir(), "velora-backups-"));
after(() => rmSync(files, { recursive: true, force: true }));

let page;
const messages = [];

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "yedek@ornek.com"));
    listenForMessages(page);
  },
});

function listenForMessages(p) {
  p.removeAllListeners("dialog");
  p.on("dialog", (d) => {
    messages.push(d.message());
    d.dismiss();
  });
}

const note = (id, extra = {}) => ({
  id,
  title: `Not ${id}`,
  content: `<p>${id} içeriği</p>`,
  images: [],
  createdAt: 1700000000000,
  updatedAt: 1700000001000,
  ...extra,
});
const section = (id, name, extra = {}) => ({
  id,
  name,
  structure: "flat",
  type: "list",
  icon: "📚",
  color: "#4f9dff",
  sortOrder: 0,
  hidden: false,
  items: [],
  createdAt: 1700000000000,
  updatedAt: 1700000002000,
  ...extra,
});

/** Notebook A: a flat section, a grouped one with an image, one to be hidden. */
const notebookA = () => [
  section("s_a1", "Günlük", { items: [note("i_a1"), note("i_a2")] }),
  {
    id: "s_a2",
    name: "Dersler",
    structure: "grouped",
    type: "grid",
    icon: "🧪",
    color: "#b07cff",
    sortOrder: 1,
    hidden: false,
    groups: [
      {
        id: "g_a1",
        name: "Fizik",
        icon: "🧪",
        items: [
          note("i_a3", {
            content: '<p><img src="data:image/png;base64,iVBORw0KGgo=" alt=""></p>',
          }),
        ],
        sortOrder: 0,
        createdAt: 1700000000000,
        updatedAt: 1700000000000,
      },
    ],
    createdAt: 1700000000000,
    updatedAt: 1700000002000,
  },
  section("s_a3", "Gizli", { sortOrder: 2, items: [note("i_a4")] }),
];

/** Replaces the account's notes, hidden sections and trash, stores them and redraws. */
const seed = (list, { hidden = {}, trash = [] } = {}) =>
  page.evaluate(
    async ([l, h, t]) => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { settings, saveSettings } = await import("./app/state/settings.js");
      const { trashState, saveTrash } = await import("./app/trash/trash.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      notesState.sections = JSON.parse(JSON.stringify(l));
      settings.hiddenSections = h;
      saveSettings();
      trashState.items = t;
      await saveTrash();
      await persistSections();
      openFirstSection();
    },
    [list, hidden, trash],
  );

/** The account's value as the storage facade gives it. */
const stored = (key) => page.evaluate((k) => window.api.load(k), key);

const inMemory = () =>
  page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    const { settings } = await import("./app/state/settings.js");
    const { trashState } = await import("./app/trash/trash.js");
    return {
      sections: JSON.parse(JSON.stringify(notesState.sections)),
      hiddenSections: { ...settings.hiddenSections },
      trash: trashState.items.length,
    };
  });

const text = (selector) => page.textContent(selector);

async function menuEntry(id) {
  await page.click("#btn-sidebar-more");
  await page.click(`#${id}`);
}

/** Chooses `file` in the browser's file chooser opened by the sidebar's restore entry. */
async function chooseBackup(file) {
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    menuEntry("btn-import-backup"),
  ]);
  await chooser.setFiles(file);
}

function backupFile(name, content) {
  const file = path.join(files, name);
  writeFileSync(file, typeof content === "string" ? content : JSON.stringify(content));
  return file;
}

const restoreOpen = () => page.isVisible("#restore-modal");
const toastTitles = () =>
  page.$$eval("#toast-container .toast-title", (list) => list.map((t) => t.textContent));

async function clearToasts() {
  await page.evaluate(() => document.getElementById("toast-container").replaceChildren());
}

test("backup, replace the notes with another notebook, restore: the notes, trash and hidden sections are back", async () => {
  const original = notebookA();
  await seed(original, {
    hidden: { s_a3: true },
    trash: [{ id: "tr_1", type: "item", deletedAt: Date.now(), payload: note("i_old") }],
  });
  const before = await stored("sections");
  assert.deepEqual(before.sections, original);

  const [download] = await Promise.all([
    page.waitForEvent("download"),
    menuEntry("btn-export-backup"),
  ]);
  const name = download.suggestedFilename();
  assert.match(name, /^velora-yedek-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.json$/);
  const file = path.join(files, name);
  await download.saveAs(file);
  const written = readFileSync(file, "utf8");
  const backup = JSON.parse(written);
  assert.equal(written, JSON.stringify(backup, null, 2), "two-space indented");
  assert.deepEqual(Object.keys(backup), ["velora_version", "exported_at", "sections", "settings"]);
  assert.deepEqual(backup.sections, original);
  assert.deepEqual(backup.settings.hiddenSections, { s_a3: true });
  await page.waitForSelector("#toast-container .toast-success");
  assert.deepEqual(
    await page.$$eval("#toast-container .toast-success", (list) =>
      list.map((t) => [
        t.querySelector(".toast-title").textContent,
        t.querySelector(".toast-detail").textContent,
      ]),
    ),
    [["Yedek oluşturuldu", name]],
  );
  await clearToasts();

  // Another notebook in its place.
  await seed([section("s_b1", "Başka", { items: [note("i_b1")] })], {
    trash: [{ id: "tr_2", type: "item", deletedAt: Date.now(), payload: note("i_old2") }],
  });

  await chooseBackup(file);
  await page.waitForSelector("#restore-modal:not([hidden])");
  const when = await page.evaluate((t) => new Date(t).toLocaleString("tr-TR"), backup.exported_at);
  assert.equal(
    await text("#restore-summary"),
    `Yedekte 3 bölüm · 4 not · 1 grup · ${name} · ${when}`,
  );
  assert.equal(await page.isChecked('input[name="restore-mode"][value="merge"]'), true);
  assert.equal(
    await page.evaluate(() => document.activeElement?.value),
    "merge",
    "the chosen mode has the focus",
  );
  assert.equal(
    await text("#restore-effect"),
    "Mevcut 1 bölüm · 1 not olduğu gibi korunacak. Yedekteki 3 bölüm · 4 not · 1 grup ayrı bölümler olarak eklenecek.",
  );
  assert.equal(await text("#restore-confirm"), "Üzerine Ekle");

  await page.click('.restore-mode[data-mode="replace"]');
  assert.equal(
    await text("#restore-effect"),
    "Bu hesaptaki 1 bölüm · 1 not silinecek ve geri dönüşüm kutusu boşaltılacak. Yerine yedekteki 3 bölüm · 4 not · 1 grup yüklenecek. Bu işlem geri alınamaz.",
  );
  assert.equal(await page.getAttribute("#restore-effect", "class"), "restore-effect danger");
  assert.equal(await text("#restore-confirm"), "Mevcut Verileri Sil ve Yükle");

  // Replacing asks once more; declining changes nothing.
  await page.click("#restore-confirm");
  await page.waitForSelector(".confirm-card");
  assert.equal(await text(".confirm-title"), "Mevcut Notları Değiştir");
  assert.equal(
    await text(".confirm-detail"),
    "Silinecek: 1 bölüm · 1 not · 1 geri dönüşüm kaydı Yüklenecek: 3 bölüm · 4 not · 1 grup  Bu işlem geri alınamaz.",
  );
  await page.click(".confirm-cancel");
  await page.waitForFunction(
    () => document.getElementById("restore-status").textContent === "İşlem iptal edildi.",
  );
  assert.equal(await page.isEnabled("#restore-confirm"), true);
  assert.equal((await inMemory()).sections[0].id, "s_b1");

  await page.click("#restore-confirm");
  await page.click(".confirm-ok");
  await page.waitForSelector("#restore-modal", { state: "hidden" });
  assert.ok((await toastTitles()).includes("Yedek geri yüklendi: 3 bölüm · 4 not · 1 grup."));

  // The window closes once the device holds the notes; their upload follows.
  await page.waitForFunction(() => window.api.getPendingSyncCount() === 0);
  const after = await stored("sections");
  assert.deepEqual(after.sections, original, "the stored notes are the backup's, field for field");
  assert.equal(JSON.stringify(after.sections), JSON.stringify(original));
  assert.deepEqual(await stored("trash"), { items: [] });
  const memory = await inMemory();
  assert.deepEqual(memory.hiddenSections, { s_a3: true });
  assert.equal(memory.trash, 0);
  assert.equal(await page.textContent("#section-title"), "Günlük");
  // The sidebar shows the visible sections only.
  assert.deepEqual(
    await page.$$eval("#nav-sections [data-section-id]", (list) =>
      list.map((b) => b.dataset.sectionId),
    ),
    ["s_a1", "s_a2"],
  );
  // A plain browser makes no daily copies and stores no time for them.
  assert.equal(
    await page.evaluate(() =>
      Object.keys(localStorage).some((k) => k.startsWith("velora_last_auto_backup")),
    ),
    false,
  );
});

test("merging twice adds the sections again beside the others, with fresh identifiers and numbered names", async () => {
  const mine = [
    section("s_m1", "Dersler", { items: [note("i_m1")] }),
    section("s_m2", "İş", { sortOrder: 5 }),
  ];
  await seed(mine);
  const file = backupFile("velora-yedek-2025-03-04T09-05-07.json", {
    velora_version: "1.0.0",
    exported_at: "2025-03-04T09:05:07.123Z",
    sections: [
      section("s_m1", "dersler", { items: [note("i_m1")] }),
      section("s_x", "iş", { sortOrder: 1 }),
    ],
    settings: { hiddenSections: { s_m1: true }, theme: "light" },
  });
  for (const round of [2, 3]) {
    await clearToasts();
    await chooseBackup(file);
    await page.waitForSelector("#restore-modal:not([hidden])");
    await page.click("#restore-confirm");
    await page.waitForSelector("#restore-modal", { state: "hidden" });
    assert.ok(
      (await toastTitles()).includes("Yedekten 2 bölüm · 1 not eklendi."),
      `round ${round}`,
    );
  }
  const { sections, hiddenSections } = await inMemory();
  assert.deepEqual(
    sections.map((s) => [s.name, s.sortOrder, s.hidden]),
    [
      ["Dersler", 0, false],
      ["İş", 5, false],
      ["dersler (2)", 6, false],
      ["iş (2)", 7, false],
      ["dersler (3)", 8, false],
      ["iş (3)", 9, false],
    ],
  );
  const ids = sections.flatMap((s) => [s.id, ...s.items.map((i) => i.id)]);
  assert.equal(new Set(ids).size, ids.length, "every identifier is new");
  assert.deepEqual(sections[2].items[0].content, "<p>i_m1 içeriği</p>");
  assert.deepEqual(hiddenSections, {}, "merging leaves the settings alone");
  assert.deepEqual((await stored("sections")).sections, sections);
  assert.equal(await page.evaluate(() => document.body.classList.contains("theme-light")), false);
});

test("damaged or foreign files are refused with their message and change nothing", async () => {
  const mine = [section("s_k", "Kalıcı", { items: [note("i_k")] })];
  await seed(mine);
  const big = path.join(files, "velora-yedek-big.json");
  writeFileSync(big, "");
  truncateSync(big, 80 * 1024 * 1024 + 1);
  const cases = [
    ["not-json.json", "{ bu json değil", /^Gecersiz yedek: /],
    ["array.json", "[1,2]", /^Geçersiz yedek dosyası\.$/],
    [
      "no-sections.json",
      { velora_version: "1.0.0", settings: {} },
      /^Yedekte sections bulunamadı\.$/,
    ],
    ["sections-object.json", { sections: { a: 1 } }, /^Yedekte sections bulunamadı\.$/],
    [
      "nothing-usable.json",
      { sections: [null, 5, "x", []] },
      /^Bu yedekte içe aktarılacak bölüm bulunamadı\.$/,
    ],
    [big, null, /^Yedek dosyası çok büyük \(en fazla 80 MB\)\.$/],
  ];
  for (const [name, content, message] of cases) {
    messages.length = 0;
    await chooseBackup(content === null ? name : backupFile(name, content));
    await page.waitForFunction(() => true);
    await waitFor(() => messages.length > 0);
    assert.match(messages[0], message, name);
    assert.equal(await restoreOpen(), false);
  }
  assert.deepEqual((await stored("sections")).sections, mine);
});

async function waitFor(check, ms = 5000) {
  const start = Date.now();
  while (!check()) {
    if (Date.now() - start > ms) throw new Error("timed out waiting");
    await new Promise((r) => setTimeout(r, 20));
  }
}

test("a hostile backup is rebuilt field by field before anything is written", async () => {
  await seed([]);
  const hostile = JSON.stringify({
    sections: [
      "x",
      {
        id: "<b>",
        name: 7,
        structure: "Grouped",
        color: "javascript:alert(1)",
        sortOrder: 1e308,
        createdAt: 1e300,
        groups: [{ items: [note("lost")] }],
        items: [{ id: "i ok?", title: 5, content: { evil: true }, images: "no", extra: 1 }],
      },
    ],
  }).replace('"id":"<b>"', '"__proto__":{"polluted":true},"id":"<b>"');
  await chooseBackup(backupFile("velora-yedek-hostile.json", hostile));
  await page.waitForSelector("#restore-modal:not([hidden])");
  assert.equal(
    await text("#restore-effect"),
    "Bu hesapta mevcut bölüm yok. Yedekteki 1 bölüm · 1 not eklenecek.",
  );
  await page.click('.restore-mode[data-mode="replace"]');
  assert.equal(
    await text("#restore-effect"),
    "Bu hesapta mevcut bölüm yok. Yedekteki 1 bölüm · 1 not yüklenecek.",
  );
  await page.click("#restore-confirm");
  await page.waitForSelector("#restore-modal", { state: "hidden" });
  const [s] = (await stored("sections")).sections;
  assert.match(s.id, /^s_[0-9a-z]+_[0-9a-z]{6}$/);
  assert.equal(s.name, "İçe Aktarılan Bölüm");
  assert.equal(s.structure, "flat");
  assert.equal(s.color, "#ff6126");
  assert.equal(s.sortOrder, 1);
  assert.ok(Math.abs(s.createdAt - Date.now()) < 60000);
  assert.equal("groups" in s, false);
  assert.deepEqual(Object.keys(s.items[0]), [
    "id",
    "title",
    "content",
    "images",
    "createdAt",
    "updatedAt",
  ]);
  assert.equal(s.items[0].title, "Başlıksız");
  assert.equal(s.items[0].content, "");
  assert.equal(Object.hasOwn(s, "__proto__"), false);
  assert.equal(await page.evaluate(() => ({}).polluted), undefined);
});

test("a failed write puts the previous notes, trash and settings back, on screen and stored", async () => {
  const mine = [
    section("s_p", "Önceki", { items: [note("i_p")] }),
    section("s_h", "Saklı", { sortOrder: 1 }),
  ];
  const trash = [{ id: "tr_p", type: "item", deletedAt: Date.now(), payload: note("i_t") }];
  await seed(mine, { hidden: { s_h: true }, trash });
  const storedBefore = { sections: await stored("sections"), trash: await stored("trash") };
  await page.evaluate(() => {
    window.__restoreSave = window.api.saveNotesLocal;
    window.api.saveNotesLocal = () => Promise.reject(new Error("disk dolu"));
  });
  await chooseBackup(
    backupFile("velora-yedek-fail.json", {
      sections: [section("s_n", "Yeni", { hidden: true })],
      settings: { sidebarHidden: true, hiddenSections: {} },
    }),
  );
  await page.waitForSelector("#restore-modal:not([hidden])");
  await page.click('.restore-mode[data-mode="replace"]');
  await page.click("#restore-confirm");
  await page.click(".confirm-ok");
  await page.waitForFunction(() =>
    document.getElementById("restore-status").classList.contains("error"),
  );
  assert.equal(await text("#restore-status"), "İçe aktarılamadı: disk dolu");
  assert.equal(await restoreOpen(), true, "the window stays open");
  assert.equal(await page.isEnabled("#restore-confirm"), true);
  assert.equal(await text("#restore-confirm"), "Mevcut Verileri Sil ve Yükle");
  await page.evaluate(() => {
    window.api.saveNotesLocal = window.__restoreSave;
  });

  const memory = await inMemory();
  assert.deepEqual(memory.sections, mine);
  assert.deepEqual(memory.hiddenSections, { s_h: true });
  assert.equal(memory.trash, 1);
  assert.equal(
    await page.evaluate(() => document.body.classList.contains("sidebar-collapsed")),
    false,
  );
  assert.deepEqual(
    await page.$$eval("#nav-sections [data-section-id]", (list) =>
      list.map((b) => b.dataset.sectionId),
    ),
    ["s_p"],
  );
  assert.deepEqual(await stored("sections"), storedBefore.sections);
  assert.deepEqual(await stored("trash"), storedBefore.trash);
  assert.deepEqual((await stored("settings")).hiddenSections, { s_h: true });
  await page.click("#restore-cancel");
  assert.equal(await restoreOpen(), false);
});

test("a poll under way and an edit waiting for its autosave when the restore starts are neither lost nor mixed in", async () => {
  await seed([section("s_e", "Yazı", { items: [note("i_e")] })]);
  // A poll whose check of the backend is held until the restore has finished.
  await page.evaluate(async () => {
    const { refreshFromCloud } = await import("./app/sync/polling.js");
    const refresh = window.api.refreshNotes;
    let release;
    const held = new Promise((r) => (release = r));
    let started;
    const loading = new Promise((r) => (started = r));
    window.__release = release;
    window.__restoreRefresh = refresh;
    window.api.refreshNotes = async (...args) => {
      const answer = await refresh(...args);
      started();
      await held;
      return { ...answer, update: true };
    };
    window.__poll = refreshFromCloud(window);
    await loading;
  });
  await page.click('#nav-sections [data-section-id="s_e"]');
  await page.click('#items-container [data-id="i_e"]');
  await page.click("#editor-content");
  await page.keyboard.press("End");
  await page.keyboard.type(" yeni cümle");

  await chooseBackup(
    backupFile("velora-yedek-merge.json", { sections: [section("s_in", "Gelen")] }),
  );
  await page.waitForSelector("#restore-modal:not([hidden])");
  await page.click("#restore-confirm");
  await page.waitForSelector("#restore-modal", { state: "hidden" });
  await page.evaluate(async () => {
    window.__release();
    await window.__poll;
    window.api.refreshNotes = window.__restoreRefresh;
  });
  const { sections } = await inMemory();
  assert.deepEqual(
    sections.map((s) => s.name),
    ["Yazı", "Gelen"],
    "the poll's older list did not replace the restored one",
  );
  assert.match(sections[0].items[0].content, /yeni cümle/);
  const storedList = (await stored("sections")).sections;
  assert.match(storedList[0].items[0].content, /yeni cümle/);
  assert.deepEqual(
    storedList.map((s) => s.name),
    ["Yazı", "Gelen"],
  );
});

// Timing is left to the benchmark; the waits here only have to outlast a busy machine.
const LARGE_WAIT_MS = 300000;

test("a large backup restores with its progress shown", async (t) => {
  const notebook = generateNotebook();
  const file = backupFile("velora-yedek-large.json", {
    velora_version: "1.0.0",
    exported_at: new Date().toISOString(),
    sections: notebook.sections,
    settings: {},
  });
  const size = readFileSync(file).length;
  assert.ok(size > 15 * 1024 * 1024, `${size} bytes`);
  await seed([]);
  await chooseBackup(file);
  await page.waitForSelector("#restore-modal:not([hidden])", { timeout: LARGE_WAIT_MS });
  await page.evaluate(() => {
    window.__seen = new Set();
    const status = document.getElementById("restore-status");
    const bar = document.getElementById("restore-progress");
    new MutationObserver(() => {
      if (!bar.hidden) window.__seen.add(`bar:${bar.hasAttribute("value") ? "value" : "busy"}`);
      if (status.textContent) window.__seen.add(status.textContent);
    }).observe(document.getElementById("restore-modal"), {
      subtree: true,
      attributes: true,
      childList: true,
      characterData: true,
    });
    window.__started = performance.now();
  });
  await page.click('.restore-mode[data-mode="replace"]');
  await page.click("#restore-confirm");
  await page.waitForSelector("#restore-modal", { state: "hidden", timeout: LARGE_WAIT_MS });
  const { seen, wall } = await page.evaluate(() => ({
    seen: [...window.__seen],
    wall: performance.now() - window.__started,
  }));
  t.diagnostic(`${(size / 1048576).toFixed(1)} MB restored in ${Math.round(wall)} ms`);
  assert.ok(seen.includes("Yedek hazırlanıyor…"), seen.join(", "));
  assert.ok(seen.includes("Kaydediliyor…"), seen.join(", "));
  assert.ok(seen.includes("bar:busy"), seen.join(", "));
  const restored = (await stored("sections")).sections;
  assert.deepEqual(restored, notebook.sections);
});

test("a restore too large for the backend says so and keeps the whole value on the device", async () => {
  const small = await startServer({ env: { VELORA_MAX_BODY_BYTES: "200000" } });
  try {
    const { context, page: p } = await openSignedIn(
      { server: small, browser: env.browser },
      "kucuk@ornek.com",
    );
    listenForMessages(p);
    const image = `data:image/png;base64,${"A".repeat(300000)}`;
    const list = [
      section("s_big", "Büyük", {
        items: [note("i_big", { content: `<p><img src="${image}"></p>` })],
      }),
    ];
    const file = backupFile("velora-yedek-too-large.json", { sections: list });
    const [chooser] = await Promise.all([
      p.waitForEvent("filechooser"),
      p.click("#btn-sidebar-more").then(() => p.click("#btn-import-backup")),
    ]);
    await chooser.setFiles(file);
    await p.waitForSelector("#restore-modal:not([hidden])");
    await p.click('.restore-mode[data-mode="replace"]');
    await p.click("#restore-confirm");
    await p.waitForSelector("#restore-modal", { state: "hidden" });
    await p.waitForSelector("#toast-container .toast-danger");
    assert.equal(
      await p.textContent("#toast-container .toast-danger .toast-title"),
      "Buluta kaydedilemedi",
    );
    const result = await p.evaluate(() =>
      window.api.load("sections").then((v) => ({ v, pending: window.api.getPendingSyncCount() })),
    );
    assert.deepEqual(result.v.sections, list);
    assert.equal(result.pending, 1);
    await context.close();
  } finally {
    await small.stop();
  }
});
