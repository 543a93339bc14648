import { test } from "node:test";
import assert from "node:assert/strict";
import { newDevice, openApp, useServerAndBrowser } from "../../fixture.js";

let page;

const env = useServerAndBrowser({
  async setUp() {
    page = await openApp(
      await newDevice(env, { viewport: { width: 1100, height: 720 } }),
      env.server,
    );
    await page.evaluate(() => window.veloraAuthUI.close());
  },
});

test("a burst of four toasts leaves the newest three; kinds are inferred from the text", async () => {
  const result = await page.evaluate(async () => {
    const { showToast } = await import("./app/widgets/toast.js");
    const titles = [
      "Geri dönüşüm kutusu boşaltıldı",
      "Geri yüklendi.",
      "Önce bir not aç",
      "Not geri dönüşüme taşındı",
    ];
    const handles = titles.map((t) => showToast(t));
    const stack = [...document.querySelectorAll("#toast-container .toast")];
    return {
      firstGone: !handles[0].element.isConnected,
      titles: stack.map((t) => t.querySelector(".toast-title").textContent),
      kinds: stack.map((t) =>
        [...t.classList].find((c) => c.startsWith("toast-") && c !== "toast-leaving"),
      ),
    };
  });
  assert.equal(result.firstGone, true, "the oldest is removed at once");
  assert.deepEqual(result.titles, [
    "Geri yüklendi.",
    "Önce bir not aç",
    "Not geri dönüşüme taşındı",
  ]);
  assert.deepEqual(result.kinds, ["toast-success", "toast-info", "toast-warning"]);
});

test("a toast's action dismisses it and then runs", async () => {
  await page.evaluate(async () => {
    const { showToast } = await import("./app/widgets/toast.js");
    const toast = (window.__toast = { calls: 0 });
    toast.handle = showToast("Bölüm silindi", "Geri Al", () => (toast.calls += 1));
    toast.handle.element.querySelector(".toast-action").click();
    toast.handle.element.querySelector(".toast-action").click();
  });
  // The toast leaves after its animation; both presses were handled before that.
  await page.waitForFunction(() => !window.__toast.handle.element.isConnected);
  assert.equal(await page.evaluate(() => window.__toast.calls), 1);
});

test("confirmation: tone account focuses confirm, Tab stays inside, a newer one answers the older false", async () => {
  const first = await page.evaluate(() => {
    window.__answers = [];
    window
      .VeloraConfirm({ tone: "account", title: "Hesap", message: "satır\nbir" })
      .then((a) => window.__answers.push(["first", a]));
  });
  void first;
  await page.waitForFunction(() => document.activeElement?.classList.contains("confirm-ok"));
  const card = await page.evaluate(() => ({
    kicker: document.querySelector(".confirm-kicker").textContent,
    message: document.querySelector(".confirm-message").textContent,
    account: document.querySelector(".confirm-card").classList.contains("confirm-account"),
  }));
  assert.deepEqual(card, { kicker: "ONAY", message: "satır bir", account: true });
  await page.keyboard.press("Tab");
  assert.equal(
    await page.evaluate(() => document.activeElement.classList.contains("confirm-cancel")),
    true,
  );

  await page.evaluate(() => {
    window.VeloraConfirm({ title: "Sil?" }).then((a) => window.__answers.push(["second", a]));
  });
  await page.waitForFunction(() => document.activeElement?.classList.contains("confirm-cancel"));
  assert.equal(
    await page.evaluate(
      () => document.querySelector(".confirm-overlay:not(.closing) .confirm-kicker").textContent,
    ),
    "DİKKAT",
  );
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => window.__answers.length === 2);
  assert.deepEqual(await page.evaluate(() => window.__answers), [
    ["first", false],
    ["second", false],
  ]);

  await page.evaluate(() => {
    window.VeloraConfirm({ tone: "info" }).then((a) => window.__answers.push(["third", a]));
  });
  await page.waitForFunction(() => document.activeElement?.classList.contains("confirm-ok"));
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.__answers.length === 3);
  assert.deepEqual((await page.evaluate(() => window.__answers))[2], ["third", true]);
});

test("name window: blank text keeps it open, Enter saves the trimmed text once", async () => {
  await page.evaluate(async () => {
    const { openModal } = await import("./app/widgets/name-window.js");
    window.__saved = [];
    openModal({ title: "Grup adı", initialValue: "Eski", onSave: (t) => window.__saved.push(t) });
  });
  assert.equal(await page.evaluate(() => document.activeElement.id), "modal-input");
  await page.keyboard.type("   ");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => document.getElementById("modal").hidden), false);
  await page.keyboard.type("  Yeni ad ");
  await page.keyboard.press("Enter");
  assert.deepEqual(
    await page.evaluate(() => [document.getElementById("modal").hidden, window.__saved]),
    [true, ["Yeni ad"]],
  );
});

test("context menu: placed where asked, even at the edge; an entry hides it then acts", async () => {
  const result = await page.evaluate(async () => {
    const { showContextMenu } = await import("./app/widgets/context-menu.js");
    let acted = false;
    showContextMenu(window.innerWidth - 20, 40, [
      { label: "Yeniden Adlandır", action: () => (acted = true) },
    ]);
    const menu = document.getElementById("context-menu");
    const left = menu.getBoundingClientRect().left;
    menu.querySelector("button").click();
    return { left, width: window.innerWidth, hidden: menu.hidden, acted };
  });
  assert.equal(result.left, result.width - 20);
  assert.deepEqual([result.hidden, result.acted], [true, true]);
});

test("⋯ menus: opening one closes the other; Escape inside returns the focus to its trigger", async () => {
  const result = await page.evaluate(async () => {
    const { setupMenus, toggleMenu } = await import("./app/widgets/menus.js");
    setupMenus();
    const sidebarMore = document.getElementById("btn-sidebar-more");
    sidebarMore.click();
    const openedSidebar = !document.getElementById("sidebar-more-menu").hidden;
    toggleMenu(document.getElementById("btn-section-more"));
    return {
      openedSidebar,
      sidebar: document.getElementById("sidebar-more-menu").hidden,
      section: document.getElementById("section-more-menu").hidden,
      expanded: sidebarMore.getAttribute("aria-expanded"),
    };
  });
  assert.deepEqual(result, {
    openedSidebar: true,
    sidebar: true,
    section: false,
    expanded: "false",
  });
  await page.evaluate(() => document.getElementById("btn-sidebar-more").click());
  await page.focus("#btn-stats");
  await page.keyboard.press("Escape");
  assert.deepEqual(
    await page.evaluate(() => [
      document.getElementById("sidebar-more-menu").hidden,
      document.activeElement.id,
    ]),
    [true, "btn-sidebar-more"],
  );
});

test("overlapping regions stack in their layer order", async () => {
  const layers = await page.evaluate(async () => {
    const { showConfirm } = await import("./app/widgets/confirm.js");
    const { hideSwitchCard, showSwitchCard } =
      await import("./app/accounts/account-switch-card.js");
    showConfirm({ title: "Katman" });
    showSwitchCard({ email: "katman@ornek.com" });
    const z = (selector) => getComputedStyle(document.querySelector(selector)).zIndex;
    const seen = Object.fromEntries(
      [
        ".editor-header",
        "#book-reader-view",
        "#btn-focus-exit",
        "#section-more-menu",
        "#account-menu",
        "#sidebar-reveal",
        "#context-menu",
        "#guide-fab",
        "#palette-overlay",
        "#section-modal",
        "#modal",
        "#bulk-bar",
        "#stt-modal",
        "#guide-modal",
        "#auth-overlay",
        "#toast-container",
        ".confirm-overlay",
        ".account-switch-overlay",
      ].map((s) => [s, Number(z(s))]),
    );
    document.querySelector(".confirm-cancel").click();
    hideSwitchCard();
    return seen;
  });
  assert.deepEqual(layers, {
    ".editor-header": 10,
    "#book-reader-view": 50,
    "#btn-focus-exit": 60,
    "#section-more-menu": 120,
    "#account-menu": 130,
    "#sidebar-reveal": 200,
    "#context-menu": 400,
    "#guide-fab": 440,
    "#palette-overlay": 450,
    "#section-modal": 500,
    "#modal": 500,
    "#bulk-bar": 550,
    "#stt-modal": 620,
    "#guide-modal": 750,
    "#auth-overlay": 800,
    "#toast-container": 900,
    ".confirm-overlay": 950,
    ".account-switch-overlay": 980,
  });
});
