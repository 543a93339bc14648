// In Chromium with the browser build of the client: sign-in by code through veloraAuth, then a
// value the backend refuses as too large raises one page event per value and stays pending.
import { test } from "node:test";
import assert from "node:assert/strict";
import { waitForCode } from "../../support/outbox.js";
import { openServedPage, useServerAndBrowser } from "../fixture.js";

const env = useServerAndBrowser({ server: { env: { VELORA_MAX_BODY_BYTES: "65536" } } });

const pageHtml = (key) => `<!doctype html>
<html><head><meta charset="utf-8"><title>cloud</title>
<script src="/vendor/supabase.js"></script>
<script>window.VELORA_CONFIG = { supabaseUrl: location.origin, supabaseKey: ${JSON.stringify(key)}, oauthRedirect: "" };</script>
<script type="module">
  import { startCloud } from "/cloud/index.js";
  window.__tooLarge = [];
  window.addEventListener("velora:value-too-large", (e) => window.__tooLarge.push(e.detail.key));
  window.__started = startCloud();
</script></head><body></body></html>`;

test("a value too large for the backend raises velora:value-too-large once per value", async () => {
  const context = await env.browser.newContext();
  const page = await openServedPage(
    await context.newPage(),
    env.server,
    "__cloud.html",
    pageHtml(env.server.publishableKey),
  );
  await page.waitForFunction(() => "__started" in window);

  const email = `browser-${process.pid}@example.com`;
  assert.deepEqual(await page.evaluate((e) => window.veloraAuth.sendOtp(e), email), { ok: true });
  const code = await waitForCode(env.server.dataDir, email);
  const verified = await page.evaluate(
    ([e, c]) => window.veloraAuth.verifyOtp(e, c).then((r) => r.ok),
    [email, code],
  );
  assert.equal(verified, true);
  assert.ok(await page.evaluate(() => window.veloraAuth.getActiveUid()));

  const results = await page.evaluate(async () => {
    const big = (tag) => ({ sections: [{ id: "s", content: tag + "x".repeat(100000) }] });
    return [
      await window.api.save("sections", big("a")),
      await window.api.save("sections", big("a")),
      await window.api.save("trash", []),
      window.api.getPendingSyncCount(),
    ];
  });
  assert.deepEqual(results, [
    { ok: true, synced: false, pending: true },
    { ok: true, synced: false, pending: true },
    { ok: true, synced: true },
    1,
  ]);
  assert.deepEqual(await page.evaluate(() => window.__tooLarge), ["sections"]);
  await context.close();
});
