// The statistics window in Chromium: the eight figures and the last-edited line for the notebook,
// counted afresh at each opening, and the three ways to close it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

let page;
const EDITED = Date.UTC(2025, 2, 14, 10, 30);

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "istatistik@ornek.com"));
    await page.evaluate(async (edited) => {
      const { notesState, persistSections } = await import("./app/state/notes.js");
      const { setSetting } = await import("./app/state/settings.js");
      const { openFirstSection } = await import("./app/views/navigation.js");
      const note = (id, content, updatedAt = 1) => ({
        id,
        title: id,
        content,
        images: [],
        createdAt: 1,
        updatedAt,
      });
      const base = {
        type: "list",
        icon: "📚",
        color: "#ff6126",
        hidden: false,
        createdAt: 1,
        updatedAt: 1,
      };
      const words = Array.from({ length: 1200 }, (_, i) => `k${i}`).join(" ");
      notesState.sections = [
        {
          ...base,
          id: "s_1",
          name: "Açık",
          structure: "flat",
          sortOrder: 0,
          items: [
            note("a", `<p>${words}</p>`, edited),
            note("b", '<p>iki <img src="x.png"><img src="y.png"></p>'),
          ],
        },
        {
          ...base,
          id: "s_2",
          name: "Gizli",
          structure: "grouped",
          sortOrder: 1,
          groups: [
            { id: "g_1", name: "G", sortOrder: 0, items: [note("c", "<p>üç</p>")] },
            { id: "g_2", name: "H", sortOrder: 1, items: [] },
          ],
        },
      ];
      await persistSections();
      setSetting("hiddenSections", { s_2: true });
      openFirstSection();
    }, EDITED);
  },
});

const cards = () =>
  page.$$eval("#stats-grid .stat-card", (els) =>
    els.map((e) => [
      e.querySelector(".stat-label").textContent,
      e.querySelector(".stat-value").textContent,
      e.classList.contains("accent"),
    ]),
  );
const openStatsWindow = async () => {
  await page.click("#btn-sidebar-more");
  await page.click("#btn-stats");
  await page.waitForSelector("#stats-modal:not([hidden])");
};

test("the figures of the notebook, hidden sections included", async () => {
  await openStatsWindow();
  const characters =
    Array.from({ length: 1200 }, (_, i) => `k${i}`).join(" ").length + "iki".length + "üç".length;
  assert.deepEqual(await cards(), [
    ["Bölüm", "2", true],
    ["Not", "3", true],
    ["Grup", "2", false],
    ["Kelime", "1.202", false],
    ["Karakter", characters.toLocaleString("tr-TR"), false],
    ["Görsel", "2", false],
    ["Toplam okuma", "~6 dk", false],
    ["Gizli bölüm", "1", false],
  ]);
  const when = new Date(EDITED).toLocaleString("tr-TR", {
    dateStyle: "medium",
    timeStyle: "short",
  });
  assert.equal(await page.textContent("#stats-note"), `Son düzenleme: ${when}`);
});

test("counted afresh at each opening; Kapat, a click outside and Escape close it", async () => {
  await page.click("#stats-close");
  assert.equal(await page.isVisible("#stats-modal"), false);
  await page.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    notesState.sections[0].items.pop();
  });
  await openStatsWindow();
  assert.equal((await cards())[1][1], "2");
  await page.mouse.click(4, 4);
  assert.equal(await page.isVisible("#stats-modal"), false);
  await openStatsWindow();
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#stats-modal"), false);
});
