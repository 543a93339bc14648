// A value the backend refuses as too large: one danger toast, the value stays on the device.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openSignedIn, useServerAndBrowser } from "../../fixture.js";

const env = useServerAndBrowser({ server: { env: { VELORA_MAX_BODY_BYTES: "200000" } } });

test("the refused value is reported once with a danger toast and kept pending", async () => {
  const { context, page } = await openSignedIn(env, "buyuk@example.com");
  const result = await page.evaluate(async () => {
    const image = `data:image/png;base64,${"A".repeat(300000)}`;
    const value = {
      sections: [
        {
          id: "s_big",
          name: "Büyük",
          structure: "flat",
          items: [{ id: "i", title: "Resim", content: `<img src="${image}">` }],
        },
      ],
    };
    const save = await window.api.save("sections", value);
    return { save, pending: window.api.getPendingSyncCount() };
  });
  assert.deepEqual(result.save, { ok: true, synced: false, pending: true });
  assert.equal(result.pending, 1);
  await page.waitForSelector("#toast-container .toast-danger");
  // A refusal is reported while its push runs, so a second report would be up when syncNow ends.
  await page.evaluate(() => window.api.syncNow());
  const toasts = await page.$$eval("#toast-container .toast", (list) =>
    list.map((t) => [
      t.querySelector(".toast-title").textContent,
      t.querySelector(".toast-detail").textContent,
    ]),
  );
  assert.equal(toasts.length, 1, "reported once");
  assert.equal(toasts[0][0], "Buluta kaydedilemedi");
  assert.match(toasts[0][1], /^Notların sunucunun kabul ettiği boyutu aşıyor/);
  await context.close();
});
