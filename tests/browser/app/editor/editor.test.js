// The note editor in Chromium: autosave timing, block toggles, links, image scaling, and typing
// that is kept when the user switches section within the save delay.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser, waitForStart } from "../../fixture.js";

let page;

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "editor@ornek.com"));
    await page.evaluate(async () => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      const section = (id, name, sortOrder, items) => ({
        id,
        name,
        structure: "flat",
        type: "list",
        icon: "📚",
        color: "#ff6126",
        sortOrder,
        hidden: false,
        items,
        createdAt: 1,
        updatedAt: 1,
      });
      const note = (id, content = "") => ({
        id,
        title: id,
        content,
        images: [],
        createdAt: 1,
        updatedAt: 1,
      });
      notesState.sections = [
        section("s_1", "Bir", 0, [note("i_1"), note("i_2")]),
        section("s_2", "İki", 1, []),
      ];
      await persistSections();
      openFirstSection();
      // Every write of the notes, with the time it started.
      window.__saves = [];
      const original = window.api.saveNotes;
      window.api.saveNotes = (list) => {
        window.__saves.push(performance.now());
        return (window.__lastSave = original(list));
      };
      // Every input, with the save state the page showed for it.
      window.__inputs = [];
      const status = document.getElementById("editor-save-status");
      document
        .getElementById("editor-content")
        .addEventListener("input", () =>
          window.__inputs.push({ at: performance.now(), status: status.textContent }),
        );
    });
  },
});

const html = () => page.evaluate(() => document.getElementById("editor-content").innerHTML);
const openNote = async (id) => {
  await page.click(`#items-container [data-id="${id}"]`);
  await page.waitForSelector("#item-editor-view:not([hidden])");
};
const stored = (id) =>
  page.evaluate(async (itemId) => {
    const value = await window.api.load("sections");
    return value.sections.flatMap((s) => s.items ?? []).find((i) => i.id === itemId);
  }, id);

test("typing continuously for three seconds writes once, 700 ms after the last key", async () => {
  await openNote("i_1");
  await page.evaluate(() => (window.__saves.length = window.__inputs.length = 0));
  await page.keyboard.type("Bu not üç saniye boyunca aralıksız yazılıyor.", { delay: 70 });
  // "Kaydedildi" comes back once the write after the last key has ended, however late it ran.
  await page.waitForSelector("#editor-save-status:text-is('Kaydedildi')");
  const { saves, inputs } = await page.evaluate(() => ({
    saves: window.__saves,
    inputs: window.__inputs,
  }));
  assert.ok(
    inputs.every((input) => input.status === "Kaydediliyor..."),
    "each key shows it",
  );
  // Timers never fire early, so every write follows 700 ms without a key; only a stall that long
  // between two keys (a busy machine) may add one.
  const keyBefore = (at) => inputs.filter((input) => input.at < at).at(-1).at;
  for (const at of saves) {
    assert.ok(at - keyBefore(at) >= 690, `written ${at - keyBefore(at)} ms after a key`);
  }
  const stalls = inputs.filter((input, i) => i > 0 && input.at - inputs[i - 1].at >= 690).length;
  assert.ok(saves.length >= 1 && saves.length <= 1 + stalls, `${saves.length} writes`);
  assert.ok(saves.at(-1) > inputs.at(-1).at, "the last write follows the last key");
  assert.equal(await page.textContent("#editor-word-count"), "7 kelime");
  assert.equal(await page.textContent("#editor-read-time"), "~1 dk okuma");
  assert.match((await stored("i_1")).content, /aralıksız yazılıyor/);
});

test("H2 pressed twice makes the paragraph a heading and back; the button shows the state", async () => {
  await page.keyboard.press("Control+A");
  await page.keyboard.type("Başlık olacak satır");
  await page.click('[data-cmd="h2"]');
  assert.equal(await html(), "<h2>Başlık olacak satır</h2>");
  await page.waitForSelector('[data-cmd="h2"][aria-pressed="true"]');
  await page.click('[data-cmd="h2"]');
  assert.equal(await html(), "<p>Başlık olacak satır</p>");
  await page.waitForSelector('[data-cmd="h2"][aria-pressed="false"]');
  assert.equal(
    await page.evaluate(() => document.activeElement.id),
    "editor-content",
    "the toolbar keeps the focus in the text",
  );
});

test("a link takes the selected text, or the address; https:// is put in front when missing", async () => {
  await page.keyboard.press("Control+A");
  await page.keyboard.type("bkz kaynak");
  await page.keyboard.down("Shift");
  for (let i = 0; i < "kaynak".length; i += 1) await page.keyboard.press("ArrowLeft");
  await page.keyboard.up("Shift");
  await page.click('[data-cmd="link"]');
  assert.equal(await page.textContent("#modal-title"), "Bağlantı Ekle");
  assert.equal(await page.inputValue("#modal-input"), "https://");
  await page.fill("#modal-input", "ornek.com/a?x=1&y=<2>");
  await page.press("#modal-input", "Enter");
  const link = await page.evaluate(() => {
    const a = document.querySelector("#editor-content a");
    return { href: a.getAttribute("href"), text: a.textContent, target: a.target, rel: a.rel };
  });
  assert.deepEqual(link, {
    href: "https://ornek.com/a?x=1&y=<2>",
    text: "kaynak",
    target: "_blank",
    rel: "noopener noreferrer",
  });

  await page.keyboard.press("End");
  await page.keyboard.type(" ");
  await page.click('[data-cmd="link"]');
  await page.fill("#modal-input", "HTTP://ikinci.org");
  await page.press("#modal-input", "Enter");
  const second = await page.evaluate(() =>
    [...document.querySelectorAll("#editor-content a")].map((a) => [
      a.getAttribute("href"),
      a.textContent,
    ]),
  );
  assert.deepEqual(second[1], ["HTTP://ikinci.org", "HTTP://ikinci.org"]);
});

test("images: 3200×1600 becomes 1600×800 (also when pasted), a small PNG and a GIF stay as they are", async () => {
  const result = await page.evaluate(async () => {
    const { optimizeImageDataUrl } = await import("./app/editor/images.js");
    const picture = (w, h) => {
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      const ctx = canvas.getContext("2d");
      for (let i = 0; i < 400; i += 1) {
        ctx.fillStyle = `hsl(${i * 7}, 70%, 50%)`;
        ctx.fillRect((i * 97) % w, (i * 53) % h, 120, 90);
      }
      return canvas.toDataURL("image/png");
    };
    const size = async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    };
    const big = picture(3200, 1600);
    const scaled = await optimizeImageDataUrl(big);
    const small = picture(1200, 800);
    const gif =
      "data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";
    return {
      scaledSize: await size(scaled),
      scaledType: scaled.slice(0, 15),
      shorter: scaled.length < big.length,
      smallKept:
        small.length < 500000
          ? (await optimizeImageDataUrl(small)) === small
          : "too big for the case",
      gifKept: (await optimizeImageDataUrl(gif)) === gif,
      big,
    };
  });
  assert.deepEqual(result.scaledSize, [1600, 800]);
  assert.equal(result.scaledType, "data:image/webp");
  assert.equal(result.shorter, true);
  assert.equal(result.smallKept, true);
  assert.equal(result.gifKept, true);

  const pasted = await page.evaluate(async (bigUrl) => {
    const bytes = Uint8Array.from(atob(bigUrl.split(",")[1]), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], "foto.png", { type: "image/png" }));
    const content = document.getElementById("editor-content");
    content.focus();
    content.dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
    );
    for (let i = 0; i < 100 && !content.querySelector("img"); i += 1)
      await new Promise((r) => setTimeout(r, 50));
    const img = content.querySelector("img");
    await img.decode();
    return [img.naturalWidth, img.naturalHeight, img.getAttribute("src").slice(0, 15)];
  }, result.big);
  assert.deepEqual(pasted, [1600, 800, "data:image/webp"]);
});

test("typing and switching section within the save delay keeps the typed text", async () => {
  await page.click("#btn-back-from-editor");
  await openNote("i_2");
  await page.keyboard.type("son harfler");
  await page.click('[data-section-id="s_2"]');
  assert.equal(await page.textContent("#section-title"), "İki");
  const inMemory = await page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    return notesState.sections[0].items.find((i) => i.id === "i_2").content;
  });
  assert.match(inMemory, /son harfler/);
  await page.evaluate(() => window.__lastSave); // the write the switch started
  await page.reload();
  await waitForStart(page);
  assert.match((await stored("i_2")).content, /son harfler/);
});
