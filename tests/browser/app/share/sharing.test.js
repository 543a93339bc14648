// Sharing between two accounts, each on its own device: sending a section and a note by address,
// the receiver's badge, accepting (a new section with fresh ids; offline, a message at once) and
// declining, the sender's list;
// a received note with hostile markup stored clean; a share too large for the receiver refused.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

const SENDER = "gonderen@ornek.com";
const RECEIVER = "alici@ornek.com";
let sender;
let receiver;

const env = useServerAndBrowser({
  async setUp() {
    ({ page: sender } = await openSignedIn(env, SENDER));
    ({ page: receiver } = await openSignedIn(env, RECEIVER, {
      config: { sharesPollIntervalMs: 300, maxNotesBytes: 200000 },
    }));
  },
});

const note = (id, title, content) => ({
  id,
  title,
  content,
  images: [],
  createdAt: 1,
  updatedAt: 1,
});
const section = {
  id: "s_kaynak",
  name: "Tarifler",
  structure: "grouped",
  type: "grid",
  icon: "🍲",
  color: "#4f9dff",
  sortOrder: 3,
  hidden: false,
  groups: [
    {
      id: "g_kaynak",
      name: "Çorbalar",
      icon: "📁",
      sortOrder: 0,
      items: [note("i_a", "Mercimek", "<p>Su ve <b>mercimek</b></p>"), note("i_b", "Ezogelin", "")],
      createdAt: 1,
      updatedAt: 1,
    },
  ],
  createdAt: 1,
  updatedAt: 1,
};

const sectionsOf = (page) =>
  page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    return JSON.parse(JSON.stringify(notesState.sections));
  });

async function sendFromWindow(address, message) {
  await sender.waitForSelector("#share-send-modal:not([hidden])");
  await sender.fill("#share-email", address);
  await sender.fill("#share-message", message);
  await sender.click("#share-send");
  await sender.waitForSelector("#share-send-modal", { state: "hidden" });
}

async function openShares(page, tab) {
  if (await page.isHidden("#shares-modal")) await page.click("#btn-open-shares");
  await page.click(`#shares-modal [data-tab=${tab}]`);
  await page.waitForFunction(() => !document.querySelector("#shares-list .shares-empty"));
}

/** Offline, accepting the `nth` card says so at once and changes nothing. */
async function acceptOfflineChangesNothing(page, nth) {
  const before = await sectionsOf(page);
  await page.context().setOffline(true);
  await page.click(`#shares-list .share-card:nth-child(${nth}) [data-action=accept]`);
  await page.waitForFunction(() => document.getElementById("shares-status").textContent !== "");
  assert.equal(
    await page.textContent("#shares-status"),
    "İnternet bağlantısı gerekli. Tekrar dene.",
  );
  await page.context().setOffline(false);
  assert.deepEqual(await sectionsOf(page), before);
}

const cards = (page) =>
  page.$$eval("#shares-list .share-card", (list) =>
    list.map((c) => ({
      title: c.querySelector(".share-card-title").textContent,
      type: c.querySelector(".share-card-type").textContent,
      status: c.querySelector(".share-card-status").textContent,
      line: c.querySelector(".share-card-line").textContent,
      message: c.querySelector(".share-preview")?.textContent ?? null,
      buttons: c.querySelectorAll("[data-action]").length,
    })),
  );

test("send a section and a note, accept one as a new section with fresh ids, decline the other", async () => {
  await sender.evaluate(async (s) => {
    const { notesState, persistSections } = await import("./app/state/notes.js");
    const { openFirstSection } = await import("./app/views/navigation.js");
    notesState.sections = [s];
    await persistSections();
    openFirstSection();
  }, section);

  // The section from its sidebar menu, the address typed with capitals and spaces.
  await sender.click(".nav-btn[data-section-id='s_kaynak']", { button: "right" });
  await sender.click("#context-menu >> text=📤 Paylaş");
  assert.equal(await sender.textContent("#share-summary"), "Bölüm: Tarifler");
  await sender.fill("#share-email", "geçersiz");
  await sender.click("#share-send");
  assert.equal(await sender.textContent("#share-status"), "Geçerli bir e-posta adresi gir.");
  await sendFromWindow(`  ${RECEIVER.toUpperCase()} `, "Afiyet olsun");

  // The note open in the editor, without a message.
  await sender.evaluate(async () => {
    const { openGroup } = await import("./app/views/navigation.js");
    const { openItemEditor } = await import("./app/editor/editor.js");
    openGroup("g_kaynak");
    openItemEditor("i_a");
  });
  await sender.click("#btn-editor-more");
  await sender.click("#btn-share-item");
  assert.equal(await sender.textContent("#share-summary"), "Öğe: Mercimek");
  await sendFromWindow(RECEIVER, "");

  // The receiver's badge counts both within its polling period.
  await receiver.waitForSelector("#shares-badge:not([hidden])");
  await receiver.waitForFunction(() => document.getElementById("shares-badge").textContent === "2");
  await openShares(receiver, "incoming");
  assert.deepEqual(await cards(receiver), [
    {
      title: "Mercimek",
      type: "Öğe",
      status: "Bekliyor",
      line: `Gönderen: ${SENDER}`,
      message: null,
      buttons: 2,
    },
    {
      title: "Tarifler",
      type: "Bölüm",
      status: "Bekliyor",
      line: `Gönderen: ${SENDER}`,
      message: "Afiyet olsun",
      buttons: 2,
    },
  ]);

  await acceptOfflineChangesNothing(receiver, 2);

  await receiver.click("#shares-list .share-card:nth-child(2) [data-action=accept]");
  await receiver.waitForFunction(() =>
    document.getElementById("shares-status").textContent.includes("eklendi"),
  );
  assert.equal(await receiver.textContent("#shares-status"), '"Tarifler" bölümüne eklendi ✔');
  const [added] = await sectionsOf(receiver);
  assert.equal(added.name, "Tarifler");
  assert.equal(added.structure, "grouped");
  assert.equal(added.type, "grid");
  assert.equal(added.sortOrder, 0);
  assert.equal(added.color, undefined);
  assert.match(added.id, /^s_/);
  assert.notEqual(added.id, "s_kaynak");
  const [group] = added.groups;
  assert.notEqual(group.id, "g_kaynak");
  assert.deepEqual(
    group.items.map((n) => [
      n.title,
      n.content,
      n.id.startsWith("i_") && !["i_a", "i_b"].includes(n.id),
    ]),
    [
      ["Mercimek", "<p>Su ve <b>mercimek</b></p>", true],
      ["Ezogelin", "", true],
    ],
  );
  assert.equal(await receiver.locator(".nav-btn[data-section-id]").count(), 1);

  await receiver.click("#shares-list .share-card:nth-child(1) [data-action=decline]");
  await receiver.waitForFunction(
    () => document.getElementById("shares-status").textContent === "Reddedildi.",
  );
  assert.deepEqual(
    (await cards(receiver)).map((c) => [c.status, c.buttons]),
    [
      ["Reddedildi", 0],
      ["Kabul edildi", 0],
    ],
  );
  await receiver.waitForSelector("#shares-badge[hidden]", { state: "attached" });
  assert.equal((await sectionsOf(receiver)).length, 1);

  await openShares(sender, "sent");
  assert.deepEqual(
    (await cards(sender)).map((c) => [c.title, c.status, c.line, c.buttons]),
    [
      ["Mercimek", "Reddedildi", `Alıcı: ${RECEIVER}`, 0],
      ["Tarifler", "Kabul edildi", `Alıcı: ${RECEIVER}`, 0],
    ],
  );
  await sender.click("#shares-close");
});

test("a received note with hostile markup is stored clean; one too large for the receiver is refused", async () => {
  await sender.evaluate(async (to) => {
    await window.api.sendShare({
      receiverEmail: to,
      contentType: "item",
      content: {
        id: "i_yabanci",
        title: "<img src=x onerror=alert(1)>",
        content:
          '<p id="x" onclick="alert(1)" style="color:red">tamam<script>alert(2)</script>' +
          '<img src="javascript:alert(3)" onerror="alert(4)"><a href="javascript:alert(5)">bağ</a>' +
          '<iframe src="https://ornek.com"></iframe><svg><script>alert(6)</script></svg></p>',
        images: ["data:image/png;base64,AA", { kötü: true }],
        createdAt: "dün",
      },
      message: "",
    });
    await window.api.sendShare({
      receiverEmail: to,
      contentType: "item",
      content: { title: "Büyük", content: `<p>${"x".repeat(250000)}</p>` },
      message: "",
    });
  }, RECEIVER);
  const before = (await sectionsOf(receiver)).length;
  await openShares(receiver, "incoming");
  const [big, hostile] = await cards(receiver);
  assert.equal(big.title, "Büyük");
  assert.equal(hostile.title, "<img src=x onerror=alert(1)>");

  await receiver.click("#shares-list .share-card:nth-child(1) [data-action=accept]");
  await receiver.waitForFunction(() =>
    document.getElementById("shares-status").textContent.includes("boyut"),
  );
  assert.equal((await sectionsOf(receiver)).length, before, "nothing added");
  assert.equal((await cards(receiver))[0].status, "Bekliyor", "still pending");

  await acceptOfflineChangesNothing(receiver, 2);

  await receiver.click("#shares-list .share-card:nth-child(2) [data-action=accept]");
  await receiver.waitForFunction(() =>
    document.getElementById("shares-status").textContent.includes("eklendi"),
  );
  const added = (await sectionsOf(receiver)).find((s) => s.items?.[0]?.title?.startsWith("<img"));
  const [item] = added.items;
  assert.notEqual(item.id, "i_yabanci");
  assert.equal(typeof item.createdAt, "number");
  assert.deepEqual(item.images, ["data:image/png;base64,AA"]);
  assert.equal(item.content, "<p>tamam<img><a>bağ</a></p>");
  assert.equal(await receiver.locator("[onerror], [onclick]").count(), 0);
});
