// The interface in English on an English system: the screens of the workspace are walked as a
// user would, and every visible text and every translated attribute outside user content must be
// English from the dictionaries (or the user's own words); the user's notes stay as written.
import { test } from "node:test";
import assert from "node:assert/strict";
import { newDevice, openApp, signInWithCode, useServerAndBrowser } from "../fixture.js";

const env = useServerAndBrowser();

// What the user wrote: shown as it is, never looked up.
const USER = ["Dersler", "Fizik", "Kinematik", "Kaydet", "Not", "Görsel", "son", "walk@ornek.com"];

/**
 * The texts on screen that are not English: every visible text node outside the skipped regions
 * and every translated attribute outside note content must be an English text of the
 * dictionaries, a count with its English unit, the user's own words or a language-neutral label.
 */
function scan(page, screen) {
  return page.evaluate(
    async ([where, userContent]) => {
      const { TEXT_SKIP, USER_CONTENT, TRANSLATED_ATTRIBUTES } =
        await import("./i18n/page-translator.js");
      const { EN, ATTR, MESSAGES } = await import("./i18n/en/index.js");
      const { normalizeText } = await import("./i18n/dictionary.js");
      const english = new Set([...Object.values(EN), ...Object.values(ATTR)].map(normalizeText));
      const user = new Set(userContent);
      // The English of the messages that carry a value, as patterns.
      const messages = Object.values(MESSAGES).map(
        (english) =>
          new RegExp(
            `^${english
              .replace(/[.*+?^$()[\]\\]/g, "\\$&")
              .replace(/\{(name|text|count)\}/g, ".+")
              .replace(/\{(\w+)\|(\w+)\}/g, "($1|$2)")}$`,
          ),
      );
      const neutral = new Set([
        "Velora",
        "1.0",
        "TR",
        "EN",
        "H1",
        "H2",
        "H3",
        "Ctrl F",
        "PDF",
        "TXT",
        "Markdown",
        "Enter",
        "Esc",
      ]);
      // Dates and times as the en-US locale writes them ("Jan 1, 1970, 12:00 AM").
      const undated = (text) =>
        text.replace(/[A-Z][a-z]{2} \d{1,2}, \d{4}(, \d{1,2}:\d{2} [AP]M)?/g, "").trim();
      const unit =
        /^~?[\d.,]+ (notes?|items?|sections?|groups?|words?|characters?|images?|days?|copy|copies|min|sec|min read|selected)$/;
      const fine = (text) =>
        english.has(text) ||
        english.has(undated(text)) ||
        messages.some((pattern) => pattern.test(text)) ||
        text.split(/\s+·\s+/).every(
          (part) =>
            english.has(part) ||
            user.has(part) ||
            neutral.has(part) ||
            unit.test(part) ||
            /^\d+px$/.test(part) ||
            undated(part) === "" ||
            (part.startsWith("Search in ") && user.has(part.slice(10))) ||
            // Symbols, marks and single letters of the toolbar (B, I, U, S).
            !/\p{L}{2}/u.test(part),
        );
      const bad = [];
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = normalizeText(node.data);
        const parent = node.parentElement;
        if (
          !text ||
          !parent ||
          parent.closest(TEXT_SKIP) ||
          /^(SCRIPT|STYLE)$/.test(parent.tagName)
        )
          continue;
        if (!parent.checkVisibility({ visibilityProperty: true })) continue;
        if (!fine(text)) bad.push(`${where}: text "${text}"`);
      }
      for (const el of document.body.querySelectorAll("*")) {
        if (el.parentElement?.closest(USER_CONTENT)) continue;
        for (const name of TRANSLATED_ATTRIBUTES) {
          const value = normalizeText(el.getAttribute(name) ?? "");
          if (value && !fine(value))
            bad.push(`${where}: ${name} "${value}" on ${el.id || el.className || el.tagName}`);
        }
      }
      return bad;
    },
    [screen, USER],
  );
}

const IMAGE =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
const NOTE_CONTENT = `<p>Kaydet</p><p><img src="${IMAGE}" alt="Görsel" title="Kapat"></p><p><a href="https://example.com/" title="Sil">Not</a></p><p>son</p>`;

function notebook() {
  const note = (id, title, content) => ({
    id,
    title,
    content,
    images: [],
    createdAt: 1,
    updatedAt: 1,
  });
  return [
    {
      id: "s1",
      name: "Dersler",
      structure: "flat",
      type: "list",
      icon: "📚",
      color: "#4f9dff",
      sortOrder: 0,
      items: [note("n1", "Kaydet", NOTE_CONTENT), note("n2", "Not", "<p>Kaydet Not</p>")],
    },
    {
      id: "s2",
      name: "Fizik",
      structure: "grouped",
      type: "grid",
      icon: "🧪",
      color: "#41c98a",
      sortOrder: 1,
      groups: [
        { id: "g1", name: "Kinematik", sortOrder: 0, items: [note("n3", "Görsel", "<p>Not</p>")] },
      ],
    },
  ];
}

let page;
const bad = [];
const boxes = [];

test("a first start on an English system comes up in English, counts and dates in en-US", async () => {
  const context = await newDevice(env, {
    firstRunGuide: true,
    locale: "en-GB",
    viewport: { width: 1200, height: 800 },
  });
  page = await openApp(context, env.server);
  page.on("dialog", (dialog) => {
    boxes.push(dialog.message());
    dialog.dismiss();
  });
  const state = await page.evaluate(async () => {
    const { formatCount } = await import("./app/content/note-text.js");
    return {
      lang: window.VeloraI18n.lang,
      locale: window.VeloraI18n.locale,
      html: [document.documentElement.lang, document.documentElement.dataset.lang],
      count: formatCount(1250),
      t: window.VeloraI18n.t("Kaydet"),
      stored: localStorage.getItem("velora_lang"),
    };
  });
  assert.deepEqual(state, {
    lang: "en",
    locale: "en-US",
    html: ["en", "en"],
    count: "1,250",
    t: "Save",
    stored: null,
  });
  assert.equal(await page.textContent("#auth-send"), "Send sign-in code");
  assert.equal(await page.getAttribute('[data-set-lang="en"]', "aria-pressed"), "true");
  bad.push(...(await scan(page, "sign-in")));
});

test("every screen of the workspace reads in English, also what appears later", async () => {
  await signInWithCode(page, env.server, "walk@ornek.com");
  await page.waitForSelector("#guide-modal:not([hidden])");
  bad.push(...(await scan(page, "guide")));
  await page.click("#guide-done");
  bad.push(...(await scan(page, "empty view")));

  await page.click("#btn-first-section");
  await page.waitForSelector("#section-modal:not([hidden])");
  bad.push(...(await scan(page, "section window")));
  await page.click("#section-modal-cancel");

  await page.evaluate(async (list) => {
    const { notesState, persistSections } = await import("./app/state/notes.js");
    const { renderSidebar } = await import("./app/views/sidebar.js");
    const { openFirstSection } = await import("./app/views/navigation.js");
    notesState.sections = list;
    await persistSections();
    renderSidebar();
    openFirstSection();
  }, notebook());
  await page.waitForSelector(".note-row");
  bad.push(...(await scan(page, "section view")));
  for (const [button, menu] of [
    ["#btn-section-more", "section menu"],
    ["#btn-sidebar-more", "sidebar menu"],
    ["#btn-switch-account", "account menu"],
  ]) {
    await page.click(button);
    bad.push(...(await scan(page, menu)));
    await page.keyboard.press("Escape");
    await page.mouse.click(600, 20);
  }
  await page.click('.nav-btn[data-section-id="s1"]', { button: "right" });
  bad.push(...(await scan(page, "context menu")));
  await page.keyboard.press("Escape");
  await page.mouse.click(600, 20);

  await page.click('.nav-btn[data-section-id="s2"]');
  await page.waitForSelector(".group-card");
  bad.push(...(await scan(page, "group cards")));
  await page.click(".group-card");
  await page.waitForSelector("#group-view:not([hidden])");
  bad.push(...(await scan(page, "group view")));

  await page.click('.nav-btn[data-section-id="s1"]');
  await page.click('.note-row[data-id="n2"]');
  await page.waitForSelector("#item-editor-view:not([hidden])");
  bad.push(...(await scan(page, "editor")));
  await page.click("#btn-editor-more");
  bad.push(...(await scan(page, "editor menu")));
  await page.mouse.click(600, 20);
  await page.click("#editor-title");
  await page.waitForSelector("#modal:not([hidden])");
  bad.push(...(await scan(page, "name window")));
  await page.click("#modal-cancel");
  await page.click("#btn-back-from-editor");

  await page.click('.note-row[data-id="n2"] .note-delete');
  await page.waitForSelector(".toast");
  bad.push(...(await scan(page, "toast")));

  await page.click("#btn-section-more");
  await page.click("#btn-delete-section");
  await page.waitForSelector(".confirm-card");
  bad.push(...(await scan(page, "confirmation")));
  await page.keyboard.press("Escape");

  await page.click("#btn-sidebar-more");
  await page.click("#btn-hidden-sections");
  bad.push(...(await scan(page, "hidden sections")));
  await page.click("#hidden-modal-close");

  await page.click("#guide-fab");
  await page.waitForSelector("#guide-modal:not([hidden])");
  bad.push(...(await scan(page, "guide from ?")));
  await page.keyboard.press("Escape");

  await page.click('.nav-btn[data-section-id="s2"]');
  await page.click(".group-card");
  await page.waitForSelector("#group-view:not([hidden])");
  await page.click("#btn-group-more");
  bad.push(...(await scan(page, "group menu")));
  await page.click("#btn-share-group");
  await page.waitForSelector("#share-send-modal:not([hidden])");
  bad.push(...(await scan(page, "share window")));
  await page.click("#share-send");
  await page.waitForSelector("#share-status:not(:empty)");
  bad.push(...(await scan(page, "share window, no address")));
  await page.fill("#share-email", "walk@ornek.com");
  await page.click("#share-send");
  await page.waitForSelector("#share-send-modal", { state: "hidden" });
  bad.push(...(await scan(page, "share sent")));
  await page.click('.nav-btn[data-section-id="s1"]');

  // The windows opened from the sidebar and its ⋯ menu; each closes through Escape.
  for (const [screen, clicks, shown] of [
    ["quick search", ["#btn-palette"], "#palette-overlay:not([hidden])"],
    ["settings", ["#btn-sidebar-more", "#btn-settings"], "#settings-modal:not([hidden])"],
    ["statistics", ["#btn-sidebar-more", "#btn-stats"], "#stats-modal .stat-card"],
    ["shares", ["#btn-open-shares"], "#shares-list .share-card"],
    ["shares sent", ["#btn-open-shares", "#shares-tab-sent"], "#shares-list .share-card"],
    ["trash", ["#btn-open-trash"], "#trash-list .trash-row"],
  ]) {
    for (const selector of clicks) await page.click(selector);
    await page.waitForSelector(shown);
    bad.push(...(await scan(page, screen)));
    await page.keyboard.press("Escape");
  }

  // The book's own words sit among the notes, where the page translator does not look.
  await page.click("#btn-section-more");
  await page.click("#btn-read-section");
  await page.waitForSelector("#book-reader-view:not([hidden])");
  bad.push(...(await scan(page, "reader")));
  assert.equal(await page.textContent(".reader-chapter-label >> nth=0"), "Item 1");
  await page.keyboard.press("Escape");

  await page.keyboard.press("Control+k");
  await page.fill("#palette-input", "Kay");
  await page.waitForSelector(".palette-item");
  bad.push(...(await scan(page, "quick search results")));
  await page.fill("#palette-input", "zzzz");
  await page.waitForSelector(".palette-item", { state: "detached" });
  bad.push(...(await scan(page, "quick search, nothing found")));
  await page.keyboard.press("Escape");

  await page.click("#btn-section-more");
  await page.click("#btn-select-items");
  await page.waitForSelector("#bulk-bar:not([hidden])");
  bad.push(...(await scan(page, "selection")));
  await page.click('.note-row[data-id="n1"]');
  bad.push(...(await scan(page, "one selected")));
  await page.click("#bulk-move");
  await page.waitForSelector("#move-modal:not([hidden])");
  bad.push(...(await scan(page, "move window")));
  await page.click("#move-cancel");
  await page.click("#bulk-delete");
  await page.waitForSelector(".toast .toast-action");
  bad.push(...(await scan(page, "selection deleted")));
  await page.locator(".toast .toast-action").last().click();
  await page.waitForSelector(".toast.toast-success");
  bad.push(...(await scan(page, "selection restored")));

  await page.click("#btn-section-more");
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.click("#btn-import-section"),
  ]);
  await chooser.setFiles({
    name: "ders.md",
    mimeType: "text/markdown",
    buffer: Buffer.from("# Kaydet\n\nNot"),
  });
  await page.waitForSelector("#import-confirm:not([disabled])");
  bad.push(...(await scan(page, "import preview")));
  await page.keyboard.press("Escape");

  await page.click("#btn-open-trash");
  await page.click("#trash-empty");
  await page.waitForSelector(".confirm-card");
  bad.push(...(await scan(page, "emptying the trash")));
  assert.equal(await page.textContent(".confirm-subject"), "1 item · permanent deletion");
  await page.click(".confirm-ok");
  await page.waitForSelector(".toast.toast-danger");
  bad.push(...(await scan(page, "trash emptied")));
  await page.keyboard.press("Escape");

  await page.setViewportSize({ width: 700, height: 800 });
  await page.click("#sidebar-reveal");
  await page.waitForFunction(() => document.body.classList.contains("sidebar-mobile-open"));
  bad.push(...(await scan(page, "drawer")));
  await page.keyboard.press("Escape");
  await page.setViewportSize({ width: 1200, height: 800 });

  // Each text once, with the first screen it was seen on.
  const seen = new Set();
  const distinct = bad.filter((line) => {
    const what = line.slice(line.indexOf(": ") + 2);
    if (seen.has(what)) return false;
    seen.add(what);
    return true;
  });
  assert.deepEqual(distinct, []);
});

test("the platform's message boxes speak English", async () => {
  await page.evaluate(() => window.alert("En az bir bölüm görünür kalmalı."));
  await page.evaluate(() => window.confirm("Kaydet"));
  assert.deepEqual(boxes.slice(-2), ["At least one section must stay visible.", "Save"]);
});

test("a note's words and attributes stay as written after editing it in English", async () => {
  const expected = await page.evaluate(async (html) => {
    const { sanitizeHtml } = await import("./app/content/sanitize.js");
    return sanitizeHtml(html).replace("<p>son</p>", "<p>sonX</p>");
  }, NOTE_CONTENT);
  await page.click('.nav-btn[data-section-id="s1"]');
  await page.click('.note-row[data-id="n1"]');
  await page.waitForSelector("#item-editor-view:not([hidden])");
  assert.equal(await page.textContent(".note-row-title >> nth=0"), "Kaydet");
  await page.evaluate(() => {
    const last = document.querySelector("#editor-content p:last-child");
    const range = document.createRange();
    range.selectNodeContents(last);
    range.collapse(false);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  });
  await page.keyboard.type("X");
  await page.waitForFunction(
    () => document.getElementById("editor-save-status").textContent === "Saved",
  );
  const stored = await page.evaluate(async () => {
    const value = await window.api.load("sections");
    return value.sections[0].items.find((item) => item.id === "n1");
  });
  assert.equal(stored.content, expected);
  assert.equal(stored.title, "Kaydet");
  assert.equal(await page.textContent("#editor-title"), "Kaydet");
  assert.equal(
    await page.getAttribute("#editor-content img", "alt"),
    "Görsel",
    "the image description on screen",
  );
  assert.equal(
    await page.getAttribute("#editor-content", "data-placeholder"),
    "Start writing…",
    "the editor's own hint is English",
  );
});

test("EN on the sign-in card stores the choice and reloads in English; TR goes back", async () => {
  const context = await newDevice(env, { locale: "tr-TR" });
  const turkish = await openApp(context, env.server);
  assert.equal(await turkish.textContent("#auth-send"), "Giriş kodu gönder");
  await Promise.all([
    turkish.waitForEvent("load"),
    turkish.click('#auth-overlay [data-set-lang="en"]'),
  ]);
  await turkish.waitForFunction(() => window.veloraAuthUI);
  assert.equal(await turkish.evaluate(() => localStorage.getItem("velora_lang")), "en");
  assert.equal(await turkish.textContent("#auth-send"), "Send sign-in code");
  await Promise.all([
    turkish.waitForEvent("load"),
    turkish.click('#auth-overlay [data-set-lang="tr"]'),
  ]);
  await turkish.waitForFunction(() => window.veloraAuthUI);
  assert.equal(await turkish.textContent("#auth-send"), "Giriş kodu gönder");
});
