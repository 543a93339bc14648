// View and editor headers in Chromium at the narrowest and a wide window with a 60-character
// section name: nothing leaves the window and nothing scrolls sideways; on a phone with touch the
// editor's controls are reachable and large enough, the save state never moves the counts, and a
// long press on a section opens its menu without the lift opening the section.
import { test } from "node:test";
import assert from "node:assert/strict";
import { newDevice, openApp, signInWithCode, useServerAndBrowser } from "../../fixture.js";
import { flatSection, group, groupedSection, note, putNotes } from "../notes-fixture.js";

const LONG_NAME = "Yıllık planlama toplantısının ayrıntılı notları ve kararları";
const sections = [
  flatSection("s_long", LONG_NAME, [note("i_1", { title: LONG_NAME })]),
  groupedSection("s_grouped", `${LONG_NAME} (gruplu)`, [group("g_1", LONG_NAME, [note("i_2")])], {
    sortOrder: 1,
  }),
];

const env = useServerAndBrowser();

async function signedInPage(viewport, touch = false) {
  const context = await newDevice(env, { viewport, hasTouch: touch, isMobile: touch });
  const page = await openApp(context, env.server);
  page.on("dialog", (dialog) => dialog.dismiss());
  await signInWithCode(page, env.server, `baslik${viewport.width}${touch ? "t" : ""}@ornek.com`);
  await putNotes(page, sections);
  return { context, page };
}

const navigate = (page, step) =>
  page.evaluate(async (s) => {
    const nav = await import("./app/views/navigation.js");
    const { openItemEditor } = await import("./app/editor/editor.js");
    if (s === "section") nav.openSection("s_long");
    if (s === "group") {
      nav.openSection("s_grouped");
      nav.openGroup("g_1");
    }
    if (s === "editor") {
      nav.openSection("s_long");
      openItemEditor("i_1");
    }
  }, step);

/** Boxes of the shown view's header controls, and how far the main content scrolls sideways. */
const headerLayout = (page) =>
  page.evaluate(() => {
    const view = [...document.querySelectorAll("#main-content > .view")].find((v) => !v.hidden);
    const header = view.querySelector(".view-header, .editor-header-row");
    const controls = [...header.querySelectorAll("button, h1, .editor-title, .sync-dot")].filter(
      (e) => !e.closest("[role=menu]"),
    );
    const main = document.getElementById("main-content");
    return {
      view: view.id,
      innerWidth,
      sideways: Math.max(
        main.scrollWidth - main.clientWidth,
        document.documentElement.scrollWidth - innerWidth,
      ),
      headerRight: header.getBoundingClientRect().right,
      controls: controls.map((e) => {
        const r = e.getBoundingClientRect();
        return {
          id: e.id || e.className,
          left: r.left,
          right: r.right,
          width: r.width,
          height: r.height,
        };
      }),
    };
  });

for (const width of [320, 1280]) {
  test(`at ${width} pixels every header stays inside the window with a 60-character name`, async () => {
    const { context, page } = await signedInPage({ width, height: 800 });
    try {
      for (const step of ["section", "group", "editor"]) {
        await navigate(page, step);
        const layout = await headerLayout(page);
        assert.equal(layout.sideways, 0, `${layout.view} scrolls sideways`);
        assert.ok(
          layout.headerRight <= width,
          `${layout.view} header ends at ${layout.headerRight}`,
        );
        for (const c of layout.controls) {
          assert.ok(
            c.left >= 0 && c.right <= width,
            `${layout.view} ${c.id} at ${c.left}-${c.right}`,
          );
          assert.ok(c.width > 0, `${layout.view} ${c.id} has no width`);
        }
      }
      // The name is cut with an ellipsis rather than pushing the buttons out.
      await navigate(page, "section");
      const title = await page.$eval("#section-title", (e) => [e.scrollWidth, e.clientWidth]);
      assert.ok(title[0] > title[1], "the long name is cut");
    } finally {
      await context.close();
    }
  });
}

test("on a 390-pixel touch screen the editor's controls are at least 40 pixels and the save state does not move the counts", async () => {
  const { context, page } = await signedInPage({ width: 390, height: 844 }, true);
  try {
    await navigate(page, "editor");
    const layout = await headerLayout(page);
    const byId = Object.fromEntries(layout.controls.map((c) => [c.id, c]));
    assert.ok(byId["editor-title"].width >= 150, "the title has room to be tapped");
    for (const id of ["btn-back-from-editor", "btn-stt", "btn-focus-mode", "btn-editor-more"]) {
      assert.ok(byId[id].width >= 40 && byId[id].height >= 40, `${id} is ${byId[id].width} wide`);
    }
    assert.equal(byId["editor-sync-dot"].width, 6);

    const countLeft = () => page.$eval("#editor-word-count", (e) => e.getBoundingClientRect().left);
    const dotLeft = () => page.$eval("#editor-sync-dot", (e) => e.getBoundingClientRect().left);
    const before = [await countLeft(), await dotLeft()];
    await page.click("#editor-content");
    await page.keyboard.type(" ek");
    await page.waitForFunction(() =>
      document.getElementById("editor-save-status").classList.contains("saving"),
    );
    assert.deepEqual([await countLeft(), await dotLeft()], before);

    // The ⋯ menu opens inside the window.
    await page.click("#btn-editor-more");
    const menu = await page.$eval("#editor-more-menu", (e) => e.getBoundingClientRect().toJSON());
    assert.ok(menu.left >= 0 && menu.right <= 390, `menu at ${menu.left}-${menu.right}`);
  } finally {
    await context.close();
  }
});

test("a long press on a section opens its menu and lifting the finger does not open the section", async () => {
  const { context, page } = await signedInPage({ width: 390, height: 844 }, true);
  try {
    await navigate(page, "section");
    await page.click("#sidebar-reveal");
    await page.waitForFunction(
      () => document.getElementById("sidebar").getBoundingClientRect().left === 0,
    );
    const entry = page.locator('.nav-btn[data-section-id="s_grouped"]');
    await entry.waitFor();
    const box = await entry.boundingBox();
    const point = { x: box.x + 40, y: box.y + box.height / 2 };
    const touch = await context.newCDPSession(page);
    await touch.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] });
    await page.waitForSelector("#context-menu:not([hidden])");
    await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.waitForTimeout(300);
    assert.equal(await page.$eval("#context-menu", (e) => e.hidden), false, "the menu stays open");
    const active = await page.evaluate(async () => {
      const { notesState } = await import("./app/state/notes.js");
      return notesState.activeSectionId;
    });
    assert.equal(active, "s_long");
  } finally {
    await context.close();
  }
});
