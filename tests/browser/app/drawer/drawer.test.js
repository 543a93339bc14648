// The narrow-screen drawer in Chromium at 700 pixels wide: the reveal button, the backdrop,
// Escape, a section entry and a synthesized swipe from the edge; and the wide, narrow and short
// landscape layouts, each with a screenshot kept in test-results/screenshots/ for a person to see.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

const SHOTS = "test-results/screenshots";
let page;
let context;
let touch;

const env = useServerAndBrowser({
  async setUp() {
    ({ page, context } = await openSignedIn(env, "cekmece@ornek.com", {
      viewport: { width: 700, height: 900 },
    }));
    await page.evaluate(async () => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      const note = (id, title) => ({
        id,
        title,
        content: `<p>${title} için birkaç satır not.</p>`,
        images: [],
        createdAt: 1,
        updatedAt: 1,
      });
      const section = (id, name, icon, sortOrder, items) => ({
        id,
        name,
        icon,
        structure: "flat",
        type: "list",
        color: "#ff6126",
        sortOrder,
        hidden: false,
        items,
        createdAt: 1,
        updatedAt: 1,
      });
      notesState.sections = [
        section("s_1", "Günlük", "📓", 0, [
          note("i_1", "Pazartesi"),
          note("i_2", "Salı"),
          note("i_3", "Çarşamba"),
        ]),
        section("s_2", "Projeler", "💡", 1, [note("i_4", "Velora yol haritası")]),
      ];
      await persistSections();
      openFirstSection();
    });
    touch = await context.newCDPSession(page);
    mkdirSync(SHOTS, { recursive: true });
  },
});

const isOpen = () => page.evaluate(() => document.body.classList.contains("sidebar-mobile-open"));
/** Waits until the drawer has come to rest, open or closed. */
const settled = (open) =>
  page.waitForFunction((o) => {
    const box = document.getElementById("sidebar").getBoundingClientRect();
    return o ? box.left === 0 : box.right <= 0;
  }, open);

async function swipe(fromX, toX, y = 420) {
  const steps = 8;
  await touch.send("Input.dispatchTouchEvent", {
    type: "touchStart",
    touchPoints: [{ x: fromX, y }],
  });
  for (let i = 1; i <= steps; i += 1) {
    const x = fromX + ((toX - fromX) * i) / steps;
    await touch.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y }] });
  }
  await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

test("at 700 pixels the sidebar rests off the edge and the notes take the whole width", async () => {
  await settled(false);
  assert.equal(await page.isVisible("#sidebar-reveal"), true);
  const main = await page.locator("#main-content").boundingBox();
  assert.deepEqual([main.x, main.width], [0, 700]);
  await page.screenshot({ path: `${SHOTS}/narrow-700.png` });
});

test("the reveal button opens it, the backdrop closes it, Escape closes it", async () => {
  await page.click("#sidebar-reveal");
  assert.equal(await isOpen(), true);
  await settled(true);
  await page.screenshot({ path: `${SHOTS}/narrow-700-drawer.png` });
  await page.mouse.click(600, 500); // on the backdrop, beside the drawer
  assert.equal(await isOpen(), false);
  await settled(false);

  await page.click("#sidebar-reveal");
  await settled(true);
  await page.keyboard.press("Escape");
  assert.equal(await isOpen(), false);
  assert.equal(await page.isVisible("#section-view"), true, "Escape closed only the drawer");
});

test("a section entry and the quick search button close the drawer", async () => {
  await page.click("#sidebar-reveal");
  await settled(true);
  await page.click('#nav-sections [data-section-id="s_2"]');
  assert.equal(await isOpen(), false);
  assert.equal(await page.textContent("#section-title"), "Projeler");

  await page.click("#sidebar-reveal");
  await settled(true);
  await page.click("#btn-palette");
  assert.equal(await isOpen(), false);
  assert.equal(await page.isVisible("#palette-overlay"), true);
  await page.keyboard.press("Escape");
});

test("a swipe from the edge opens the drawer past 40%, and pushing it in by 35% closes it", async () => {
  await settled(false);
  await swipe(20, 120); // offset −180 of −280: stays closed
  assert.equal(await isOpen(), false);
  await swipe(30, 250); // outside the 26-pixel edge zone: nothing moves
  assert.equal(await isOpen(), false);
  await swipe(20, 140); // −160: opens
  assert.equal(await isOpen(), true);
  await settled(true);
  await swipe(200, 110); // pushed in by 90: stays open
  assert.equal(await isOpen(), true);
  await swipe(200, 102); // by 98 of 280: closes
  assert.equal(await isOpen(), false);
  await settled(false);
  assert.equal(
    await page.evaluate(() => document.getElementById("sidebar").style.cssText),
    "",
    "nothing the gesture set stays behind",
  );
});

test("wide 1280: sidebar beside the notes; short landscape 800×480: the drawer layout", async () => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.waitForFunction(
    () => document.getElementById("sidebar").getBoundingClientRect().left === 0,
  );
  const sidebar = await page.locator("#sidebar").boundingBox();
  const main = await page.locator("#main-content").boundingBox();
  assert.deepEqual([sidebar.width, main.x, main.width], [268, 268, 1012]);
  assert.equal(await page.isVisible("#sidebar-reveal"), false);
  await page.screenshot({ path: `${SHOTS}/wide-1280.png` });

  await page.setViewportSize({ width: 800, height: 480 });
  await settled(false);
  const short = await page.locator("#main-content").boundingBox();
  assert.deepEqual([short.x, short.width], [0, 800]);
  await page.screenshot({ path: `${SHOTS}/landscape-800x480.png` });
  await page.click('#items-container [data-id="i_4"]');
  await page.waitForSelector("#item-editor-view:not([hidden])");
  await page.screenshot({ path: `${SHOTS}/landscape-800x480-editor.png` });
  await page.keyboard.press("Escape");

  // The windows stay on screen, scrolling inside when taller than the window.
  for (const [open, id] of [
    ["./app/settings-window/settings-window.js", "settings-modal"],
    ["./app/statistics/stats-window.js", "stats-modal"],
  ]) {
    await page.evaluate(async (m) => {
      const mod = await import(m);
      (mod.openSettings ?? mod.openStats)();
    }, open);
    const box = await page.locator(`#${id} .modal-window`).boundingBox();
    assert.ok(box.y >= 0 && box.y + box.height <= 480, `${id} fits: ${JSON.stringify(box)}`);
    await page.screenshot({ path: `${SHOTS}/landscape-800x480-${id}.png` });
    await page.keyboard.press("Escape");
  }
  await page.keyboard.press("Control+k");
  const palette = await page.locator(".palette").boundingBox();
  assert.ok(palette.y >= 0 && palette.y + palette.height <= 480, "the palette fits");
  await page.screenshot({ path: `${SHOTS}/landscape-800x480-palette.png` });
  await page.keyboard.press("Escape");
});
