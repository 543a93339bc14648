// The guide in Chromium: it opens once per account at the first sign-in, its topics follow the
// reading, "?" and the menus open it again, and it is saved as the PDF of the interface language.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { uiDir } from "../../support/server.js";
import { addAccount, newDevice, openApp, signInWithCode, useServerAndBrowser } from "../fixture.js";

const env = useServerAndBrowser();

const shown = (page) => page.evaluate(() => !document.getElementById("guide-modal").hidden);
const topics = (page) =>
  page.$$eval("#guide-toc button", (buttons) => buttons.map((b) => b.textContent));
const activeTopic = (page) =>
  page.$eval("#guide-toc", (toc) =>
    [...toc.children].findIndex((b) => b.classList.contains("active")),
  );

async function signedInDevice(email, locale) {
  const context = await newDevice(env, {
    firstRunGuide: true,
    locale,
    viewport: { width: 1200, height: 800 },
    acceptDownloads: true,
  });
  const page = await openApp(context, env.server);
  await signInWithCode(page, env.server, email);
  return { context, page };
}

async function downloadGuide(page) {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click("#guide-download"),
  ]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

let page;

test("the first sign-in opens the guide once, with the welcome strip", async () => {
  ({ page } = await signedInDevice("rehber@ornek.com", "tr-TR"));
  await page.waitForSelector("#guide-modal:not([hidden])");
  assert.equal(await page.isVisible("#guide-welcome"), true);
  assert.equal(await page.evaluate(() => document.body.classList.contains("guide-open")), true);
  assert.deepEqual(await topics(page), [
    "Hoş geldin",
    "İlk not",
    "Bölümler ve notlar",
    "Yazma, arama, okuma",
    "Sesten metne",
    "Yedek, dışa aktarma, paylaşım",
    "Hesaplar ve ayarlar",
    "Kısayollar ve sorun giderme",
  ]);
  await page.keyboard.press("Escape");
  assert.equal(await shown(page), false);
  assert.equal(await page.isVisible("#guide-fab"), true);

  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName("velora:ready").length > 0);
  await page.waitForTimeout(1200);
  assert.equal(await shown(page), false, "not again for the same account");
  const uid = await page.evaluate(() => window.veloraAuth.getActiveUid());
  assert.match(
    await page.evaluate((id) => localStorage.getItem(`velora_guide_seen_1_0:${id}`), uid),
    /^\d+$/,
  );
});

test("topics: a press jumps to the topic, the list follows the reading, reopening starts at the top", async () => {
  await page.click("#guide-fab");
  await page.waitForSelector("#guide-modal:not([hidden])");
  assert.equal(await page.isVisible("#guide-welcome"), false, "no welcome strip on request");
  await page.click("#guide-toc button >> nth=3");
  const jump = await page.evaluate(() => {
    const body = document.getElementById("guide-body");
    return {
      scroll: body.scrollTop,
      top: document.getElementById("guide-sec-yazma-arama-okuma").offsetTop,
    };
  });
  assert.equal(jump.scroll, Math.max(0, jump.top - 6));
  assert.equal(await activeTopic(page), 3);

  await page.evaluate(() => {
    const body = document.getElementById("guide-body");
    body.scrollTop = body.scrollHeight;
  });
  await page.waitForFunction(() => document.querySelector("#guide-toc button:last-child.active"));

  await page.click("#guide-done");
  assert.equal(await shown(page), false);
  for (const opener of ["#btn-guide", "#btn-sidebar-more >> #btn-guide-more"]) {
    if (opener.includes(">>")) {
      await page.click("#btn-sidebar-more");
      await page.click("#btn-guide-more");
    } else {
      await page.click(opener);
    }
    await page.waitForSelector("#guide-modal:not([hidden])");
    assert.equal(await page.evaluate(() => document.getElementById("guide-body").scrollTop), 0);
    assert.equal(await activeTopic(page), 0);
    await page.click("#guide-close");
  }
});

test("saving the guide downloads the Turkish PDF; the button tells how it went", async () => {
  await page.click("#guide-fab");
  const { name, bytes } = await downloadGuide(page);
  assert.equal(name, "Velora-Kullanim-Kilavuzu.pdf");
  assert.deepEqual(bytes, readFileSync(path.join(uiDir, "guide/velora-kullanim-kilavuzu.pdf")));
  await page.waitForFunction(
    () => document.querySelector("#guide-download span").textContent === "Kaydedildi ✓",
  );

  const labels = await page.evaluate(async () => {
    const label = () => document.querySelector("#guide-download span").textContent;
    const out = [];
    for (const result of [
      { ok: false, canceled: true },
      { ok: false, error: "disk dolu" },
    ]) {
      window.api.saveGuidePdf = async () => result;
      await new Promise((r) => setTimeout(r, 2300)); // the earlier "Kaydedildi ✓" goes back first
      document.getElementById("guide-download").click();
      await new Promise((r) => setTimeout(r, 0));
      out.push(label());
    }
    return out;
  });
  assert.deepEqual(labels, ["PDF olarak kaydet", "Kaydedilemedi"]);
  await page.keyboard.press("Escape");
});

test("a second account on the same device sees the guide once for itself", async () => {
  await addAccount(page, env.server, "ikinci@ornek.com");
  await page.waitForSelector("#guide-modal:not([hidden])");
  const markers = await page.evaluate(() =>
    Object.keys(localStorage).filter((k) => k.startsWith("velora_guide_seen_1_0")),
  );
  assert.equal(markers.length, 2);
});

test("in English: English topics and the English PDF", async () => {
  const { page: english } = await signedInDevice("guide@example.com", "en-US");
  await english.waitForSelector("#guide-modal:not([hidden])");
  assert.deepEqual(await topics(english), [
    "Welcome",
    "The first note",
    "Sections and notes",
    "Writing, search, reading",
    "Speech to text",
    "Backup, export, sharing",
    "Accounts and settings",
    "Shortcuts and troubleshooting",
  ]);
  assert.equal(await english.textContent("#guide-done"), "Got it");
  const { name, bytes } = await downloadGuide(english);
  assert.equal(name, "Velora-User-Guide.pdf");
  assert.deepEqual(bytes, readFileSync(path.join(uiDir, "guide/velora-user-guide.pdf")));
  await english.waitForFunction(
    () => document.querySelector("#guide-download span").textContent === "Saved ✓",
  );
});

test("without the guide, its buttons say so in a toast", async () => {
  await page.evaluate(async () => {
    const { openGuide } = await import("./app/guide/guide-buttons.js");
    openGuide(null);
  });
  await page.waitForSelector(".toast-danger");
  assert.equal(
    await page.textContent(".toast-danger .toast-title"),
    "Kullanım kılavuzu bu sürümde bulunamadı",
  );
});
