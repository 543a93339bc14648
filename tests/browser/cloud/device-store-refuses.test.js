// A device store that refuses every write: the page says so once, never "Kaydedildi" for nothing,
// and the note still reaches the backend, so that a reload finds it there.
import { test } from "node:test";
import assert from "node:assert/strict";
import { newDevice, openServedPage, signInWithCode, useServerAndBrowser } from "../fixture.js";

const env = useServerAndBrowser();

test("a device store that refuses writes shows the failure and the backend still gets the note", async () => {
  const context = await newDevice(env);
  const page = await context.newPage();
  page.on("dialog", (dialog) => dialog.dismiss());
  // A database "velora" at the highest version there is and without the store: it can be
  // neither written nor given its store.
  await openServedPage(page, env.server, "__blank.html", "<!doctype html><title>x</title>");
  await page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const request = indexedDB.open("velora", Number.MAX_SAFE_INTEGER);
        request.onsuccess = () => {
          request.result.close();
          resolve();
        };
        request.onerror = () => reject(request.error);
      }),
  );
  await page.goto(`${env.server.url}/`);
  await signInWithCode(page, env.server, "cihaz-reddediyor@ornek.com");
  await page.evaluate(async () => {
    const { notesState, persistSections } = await import("./app/state/notes.js");
    const { openFirstSection } = await import("./app/views/navigation.js");
    const at = Date.now();
    notesState.sections = [
      {
        id: "s_1",
        name: "Ders",
        structure: "flat",
        type: "list",
        icon: "📚",
        sortOrder: 0,
        hidden: false,
        items: [{ id: "i_1", title: "Not", content: "", images: [], createdAt: at, updatedAt: at }],
        createdAt: at,
        updatedAt: at,
      },
    ];
    await persistSections();
    openFirstSection();
  });
  await page.click(`#items-container [data-id="i_1"]`);
  await page.click("#editor-content");
  await page.keyboard.type("cihaza yazılamayan kelime");
  await page.keyboard.press("Control+s");
  await page.waitForSelector(".toast:has-text('Cihaza kaydedilemedi')");
  assert.equal(await page.locator(".toast:has-text('Cihaza kaydedilemedi')").count(), 1);

  // The backend row holds the word, so that a reload or another device finds it there.
  await page.waitForFunction(() => window.api.getPendingSyncCount() === 0);
  const row = await page.evaluate(async () => {
    const { data } = await window.supa
      .from("kv_store")
      .select("value")
      .eq("user_id", window.veloraAuth.getActiveUid())
      .eq("key", "sections")
      .maybeSingle();
    return JSON.stringify(data?.value ?? null);
  });
  assert.match(row, /cihaza yazılamayan kelime/);
  assert.notEqual(await page.textContent("#editor-save-status"), "Kaydediliyor...");
  await context.close();
});
