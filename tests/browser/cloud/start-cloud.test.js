// startCloud in Chromium: the published globals, the start without configuration or library,
// the browser fallbacks of the host commands, and the reaction to another window's session change.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openServedPage, useServerAndBrowser } from "../fixture.js";

const env = useServerAndBrowser();

const pageHtml = ({ config = true, library = true } = {}) => `<!doctype html>
<html><head><meta charset="utf-8"><title>cloud</title>
${library ? '<script src="/vendor/supabase.js"></script>' : ""}
${config ? '<script>window.VELORA_CONFIG = { supabaseUrl: location.origin, supabaseKey: "test-key", oauthRedirect: "" };</script>' : ""}
<script type="module">
  import { startCloud } from "/cloud/index.js";
  import { createHostCommands } from "/platform/host-commands.js";
  window.__started = startCloud(window, { hostCommands: createHostCommands({ native: null, win: window }) });
  window.__loadedAt = performance.timeOrigin;
</script></head><body></body></html>`;

/** Opens a test page served from the server's origin, so module imports resolve against build/ui. */
async function openPage(context, options) {
  const page = await context.newPage();
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  await openServedPage(page, env.server, "__cloud.html", pageHtml(options));
  await page.waitForFunction(() => "__started" in window);
  return { page, logs };
}

test("startCloud publishes api, veloraAuth and supa for a browser page", async () => {
  const context = await env.browser.newContext();
  const { page } = await openPage(context);
  const seen = await page.evaluate(async () => ({
    api: typeof window.api.load,
    sameClient: window.veloraAuth.client === window.supa,
    platform: window.api.platform,
    pending: window.api.getPendingSyncCount(),
    activeUid: window.veloraAuth.getActiveUid(),
    loggedIn: await window.veloraAuth.isLoggedIn(),
    returned: window.__started?.api === window.api,
  }));
  assert.deepEqual(seen, {
    api: "function",
    sameClient: true,
    platform: "web",
    pending: 0,
    activeUid: null,
    loggedIn: false,
    returned: true,
  });
  await context.close();
});

test("without configuration or library nothing is published", async () => {
  const context = await env.browser.newContext();
  for (const [options, line] of [
    [{ config: false }, "[cloud-api] config bulunamadi"],
    [{ library: false }, "[cloud-api] supabase SDK yuklenmedi"],
  ]) {
    const { page, logs } = await openPage(context, options);
    assert.deepEqual(
      await page.evaluate(() => [typeof window.api, typeof window.veloraAuth, window.__started]),
      ["undefined", "undefined", null],
    );
    assert.ok(logs.includes(line), logs.join("\n"));
  }
  await context.close();
});

test("browser fallbacks: backup download, backup file chooser, confirmation", async () => {
  const context = await env.browser.newContext({ acceptDownloads: true });
  const { page } = await openPage(context);

  const [download, result] = await Promise.all([
    page.waitForEvent("download"),
    page.evaluate(() => window.api.exportBackup({ sections: [{ id: "s" }] })),
  ]);
  assert.match(download.suggestedFilename(), /^velora-yedek-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.json$/);
  assert.deepEqual(result, { ok: true, filePath: download.suggestedFilename() });
  const text = await new Promise((resolve) =>
    download.createReadStream().then((s) => {
      let out = "";
      s.on("data", (c) => (out += c));
      s.on("end", () => resolve(out));
    }),
  );
  assert.equal(text, JSON.stringify({ sections: [{ id: "s" }] }, null, 2));

  const cases = [
    ['\uFEFF{"sections":[]}', { ok: true, data: { sections: [] }, fileName: "b.json" }],
    ["{broken", /^Gecersiz yedek: /],
  ];
  for (const [content, want] of cases) {
    const [chooser] = await Promise.all([
      page.waitForEvent("filechooser"),
      page.evaluate(() => {
        window.__import = window.api.importBackup();
      }),
    ]);
    await chooser.setFiles({
      name: "b.json",
      mimeType: "application/json",
      buffer: Buffer.from(content),
    });
    const got = await page.evaluate(() => window.__import);
    if (want instanceof RegExp) {
      assert.equal(got.ok, false);
      assert.match(got.error, want);
    } else assert.deepEqual(got, want);
  }

  assert.deepEqual(
    await page.evaluate(async () => [
      await window.api.findBackups(),
      await window.api.autoBackup({}),
      await window.api.openBackupsFolder(),
    ]),
    [
      { ok: true, backups: [] },
      { ok: false, unsupported: true },
      { ok: false, unsupported: true },
    ],
  );

  // The workspace publishes its confirmation window after the facade exists.
  const answers = await page.evaluate(async () => {
    window.VeloraConfirm = async (opts) => opts.title === "evet";
    return [
      await window.api.confirm({ title: "evet" }),
      await window.api.confirm({ title: "hayir" }),
    ];
  });
  assert.deepEqual(answers, [true, false]);
  page.once("dialog", (d) => {
    assert.equal(d.message(), "Silinsin mi?\n\nGeri alinamaz");
    d.accept();
  });
  assert.equal(
    await page.evaluate(async () => {
      delete window.VeloraConfirm;
      return window.api.confirm({ message: "Silinsin mi?", detail: "Geri alinamaz" });
    }),
    true,
  );
  await context.close();
});

test("another window storing a session of another account reloads this window", async () => {
  const context = await env.browser.newContext();
  const { page: first } = await openPage(context);
  const { page: second } = await openPage(context);
  const loadedAt = await Promise.all(
    [first, second].map((p) => p.evaluate(() => window.__loadedAt)),
  );
  const session = (uid) =>
    JSON.stringify({
      access_token: `t-${uid}`,
      refresh_token: "r",
      user: { id: uid, email: `${uid}@x.tr` },
    });
  await second.evaluate(
    (text) => localStorage.setItem("velora_auth_active_token", text),
    session("B"),
  );
  const reloaded = (page, t) =>
    page.waitForFunction((t) => window.__loadedAt !== t && "__started" in window, t);
  await reloaded(first, loadedAt[0]);
  // The stored session is not one the backend knows: the reloaded window signs it out, and that
  // reloads the other window in turn. The context closes once both have settled, as a close that
  // meets a reload on its way can wait forever.
  await reloaded(second, loadedAt[1]);
  await context.close();
});

// The start page's first script begins loading the persistence worker; startCloud takes it, or
// makes its own when that one failed to load.
const earlyWorkerHtml = (early) => `<!doctype html>
<html><head><meta charset="utf-8"><title>cloud</title>
${early === "started" ? '<script src="/cloud/workers/persist-worker-start.js"></script>' : ""}
<script src="/vendor/supabase.js"></script>
<script>window.VELORA_CONFIG = { supabaseUrl: location.origin, supabaseKey: "test-key", oauthRedirect: "" };</script>
<script type="module">
  if (${JSON.stringify(early)} === "failed") {
    const worker = new Worker("/cloud/no-such-worker.js", { type: "module" });
    window.veloraEarlyWorker = { worker, failed: false };
    worker.addEventListener("error", () => (window.veloraEarlyWorker.failed = true));
    await new Promise((resolve) => worker.addEventListener("error", resolve));
  }
  const made = [];
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(url, options) {
      super(url, options);
      if (String(url).includes("persist-worker")) made.push(String(url).split("/").pop());
    }
  };
  const { startCloud } = await import("/cloud/index.js");
  startCloud(window);
  window.__opened = await window.api.openNotes({ hidden: {} });
  window.__made = made;
  window.__left = window.veloraEarlyWorker;
</script></head><body></body></html>`;

test("the persistence worker the start page began is taken; one that failed is replaced", async () => {
  const context = await env.browser.newContext();
  for (const [early, made] of [
    ["started", []],
    ["failed", ["persist-worker.bundle.js"]],
    ["none", ["persist-worker.bundle.js"]],
  ]) {
    const page = await context.newPage();
    await openServedPage(page, env.server, "__early.html", earlyWorkerHtml(early));
    await page.waitForFunction(() => "__left" in window);
    const seen = await page.evaluate(() => ({
      made: window.__made,
      left: window.__left,
      opened: window.__opened,
    }));
    assert.deepEqual(seen, { made, left: undefined, opened: { found: false } }, early);
    await page.close();
  }
  await context.close();
});
