import { test } from "node:test";
import assert from "node:assert/strict";
import { flatSection, note } from "./app/notes-fixture.js";
import { openSignedIn, useServerAndBrowser, waitForStart } from "./fixture.js";

const env = useServerAndBrowser();

test("the served start page loads in Chromium", async () => {
  const page = await env.browser.newPage();
  const response = await page.goto(`${env.server.url}/`);
  assert.equal(response.status(), 200);
  await page.waitForLoadState("load");
  assert.equal(await page.title(), "Velora");
});

test("the start page runs the built bundle: the workspace starts from the device after a reload", async () => {
  const { context, page } = await openSignedIn(env, "bundle@example.com", {
    config: { moduleEntry: false },
  });
  try {
    const value = {
      sections: [flatSection("s1", "Demetlenmiş", [note("n1", { title: "Tek not" })])],
    };
    assert.equal((await page.evaluate((v) => window.api.save("sections", v), value)).ok, true);
    await page.reload();
    await waitForStart(page);
    const shown = await page.waitForSelector('#items-container [data-id="n1"]');
    assert.match(await shown.textContent(), /Tek not/);
    const loaded = await page.evaluate(() =>
      performance
        .getEntriesByType("resource")
        .map((r) => new URL(r.name).pathname.split("/").pop()),
    );
    assert.equal(loaded.filter((name) => name === "start.bundle.js").length, 1);
    assert.equal(loaded.includes("main.js"), false);
    assert.equal(loaded.includes("notes-engine.js"), false);

    // Every address the bundled modules make from their own place names a file of the tree.
    const missing = await page.evaluate(async () => {
      const url = new URL("start.bundle.js", document.baseURI).href;
      const text = await (await fetch(url)).text();
      const made = /new URL\("([^"]+)", new URL\("([^"]+)", import\.meta\.url\)\.href\)/g;
      const out = [];
      for (const [, target, from] of text.matchAll(made)) {
        const address = new URL(target, new URL(from, url));
        const answer = await fetch(
          address.pathname.endsWith("/") ? `${address}index.html` : address,
        );
        if (!answer.ok) out.push(`${from} → ${target}`);
      }
      return { count: [...text.matchAll(made)].length, out };
    });
    assert.ok(missing.count >= 5, `addresses found: ${missing.count}`);
    assert.deepEqual(missing.out, []);
  } finally {
    await context.close();
  }
});
