// The settings window in Chromium: each setting takes effect at once and survives a reload, a
// slider is stored only when released, the language picker stores the choice, and the backups
// folder button says it needs the desktop app.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser, waitForStart } from "../../fixture.js";

let page;
const messages = [];

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "ayarlar@ornek.com"));
    page.removeAllListeners("dialog");
    page.on("dialog", (d) => {
      messages.push(d.message());
      d.dismiss();
    });
  },
});

const openSettingsWindow = async () => {
  await page.click("#btn-sidebar-more");
  await page.click("#btn-settings");
  await page.waitForSelector("#settings-modal:not([hidden])");
};
const stored = () => page.evaluate(() => window.api.load("settings"));
const display = () =>
  page.evaluate(() => {
    const root = getComputedStyle(document.documentElement);
    return {
      light: document.body.classList.contains("theme-light"),
      background: getComputedStyle(document.body).backgroundColor,
      fontSize: root.getPropertyValue("--editor-font-size").trim(),
      lineHeight: root.getPropertyValue("--editor-line-height").trim(),
      width: root.getPropertyValue("--editor-width").trim(),
      spellcheck: document.getElementById("editor-content").spellcheck,
    };
  });
const marks = () =>
  page.evaluate(() => ({
    theme: document.querySelector("#settings-theme .selected")?.dataset.value,
    width: document.querySelector("#settings-width .selected")?.dataset.value,
    font: document.getElementById("settings-font-label").textContent,
    line: document.getElementById("settings-line-label").textContent,
    spellcheck: document.getElementById("settings-spellcheck").checked,
    language: document.querySelector("#settings-language .active")?.dataset.setLang,
  }));

test("the window opens with the record's values", async () => {
  await openSettingsWindow();
  assert.deepEqual(await marks(), {
    theme: "dark",
    width: "normal",
    font: "17px",
    line: "1,85",
    spellcheck: false,
    language: "tr",
  });
  assert.equal(
    await page.textContent("#settings-backup-note"),
    "Otomatik yedekleme yalnızca masaüstü uygulamasında çalışır.",
  );
});

test("each change applies at once; a slider is stored only when released", async () => {
  await page.click('#settings-theme [data-value="light"]');
  assert.equal((await display()).light, true);
  assert.equal((await display()).background, "rgb(247, 245, 239)");

  // Drag the font-size thumb from 17 to the far right (24): applied while moving, stored on release.
  const box = await page.locator("#settings-font-size").boundingBox();
  const at = (value) => box.x + 8 + ((value - 14) / 10) * (box.width - 16);
  await page.mouse.move(at(17), box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(at(24) + 20, box.y + box.height / 2, { steps: 6 });
  assert.equal((await display()).fontSize, "24px");
  assert.equal((await marks()).font, "24px");
  assert.equal((await stored()).fontSize ?? 17, 17, "not stored while held");
  await page.mouse.up();
  await page.waitForFunction(async () => (await window.api.load("settings"))?.fontSize === 24);

  await page.focus("#settings-line-height");
  await page.keyboard.press("ArrowRight");
  assert.equal((await marks()).line, "1,90");
  await page.click('#settings-width [data-value="wide"]');
  await page.click("#settings-spellcheck");
  assert.deepEqual(await display(), {
    light: true,
    background: "rgb(247, 245, 239)",
    fontSize: "24px",
    lineHeight: "1.90",
    width: "1100px",
    spellcheck: true,
  });
  await page.click("#settings-close");
  assert.equal(await page.isVisible("#settings-modal"), false);
});

test("the settings survive a reload", async () => {
  await page.reload();
  await waitForStart(page);
  assert.deepEqual(await display(), {
    light: true,
    background: "rgb(247, 245, 239)",
    fontSize: "24px",
    lineHeight: "1.90",
    width: "1100px",
    spellcheck: true,
  });
  await openSettingsWindow();
  assert.deepEqual(await marks(), {
    theme: "light",
    width: "wide",
    font: "24px",
    line: "1,90",
    spellcheck: true,
    language: "tr",
  });
});

test("Yedek Klasörü outside the desktop app shows the system message; a click outside closes", async () => {
  const shownMessage = page.waitForEvent("dialog");
  await page.click("#settings-open-backups");
  await shownMessage;
  assert.deepEqual(messages.splice(0), [
    "Yedek klasörü açılamadı. Bu özellik yalnızca masaüstü uygulamasında kullanılabilir.",
  ]);
  await page.mouse.click(4, 4);
  assert.equal(await page.isVisible("#settings-modal"), false);
});

test("the language picker stores the choice and reloads", async () => {
  await openSettingsWindow();
  await Promise.all([
    page.waitForEvent("load"),
    page.click('#settings-language [data-set-lang="en"]'),
  ]);
  await waitForStart(page);
  assert.equal(await page.evaluate(() => localStorage.getItem("velora_lang")), "en");
  assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
  await openSettingsWindow();
  assert.equal((await marks()).language, "en");
  await Promise.all([
    page.waitForEvent("load"),
    page.click('#settings-language [data-set-lang="tr"]'),
  ]);
  await waitForStart(page);
  assert.equal(await page.evaluate(() => localStorage.getItem("velora_lang")), "tr");
});
