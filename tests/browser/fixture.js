// The set-up the browser tests share: one velora-server and one Chromium per test file, started
// before its tests and stopped after them, and the ways a test reaches the application the way a
// person does: a device (browser context) whose `config.js` points at the test server (as
// `make run` writes it), the page opened and started, an account signed in with the one-time code
// from the server's outbox.
import { after, before } from "node:test";
import { launchBrowser } from "../support/browser.js";
import { waitForCode } from "../support/outbox.js";
import { startServer } from "../support/server.js";

/**
 * Starts a server (`server`: the options of `startServer`) and a browser (`browser`: the options of
 * `launchBrowser`) before the file's tests, then runs the file's own `setUp(env)`, and stops both
 * after the tests. The record it gives has `server` and `browser` once they run. The file's set-up
 * comes in here rather than as a hook of its own: hooks at the top of a file start together,
 * without waiting for each other.
 */
export function useServerAndBrowser({ server = {}, browser = {}, setUp } = {}) {
  const env = { server: null, browser: null };
  before(async () => {
    env.server = await startServer(server);
    env.browser = await launchBrowser(browser);
    await setUp?.(env);
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.stop();
  });
  return env;
}

/**
 * Gives every page of `context` its own VELORA_CONFIG. The embedded `config.js` still loads and
 * its assignment is ignored: answering the file from the test side instead would make the browser
 * hold every request of the context for the test side, uploads of the whole notes among them.
 */
export async function setDeviceConfig(context, server, key = server.publishableKey, extra = {}) {
  // The application's modules one by one, so that a test's import of a module reaches the very
  // instance the page runs on; `{ moduleEntry: false }` in `extra` gives the built bundle.
  const config = {
    supabaseUrl: server.url,
    supabaseKey: key,
    oauthRedirect: "",
    moduleEntry: true,
    ...extra,
  };
  await context.addInitScript((value) => {
    Object.defineProperty(window, "VELORA_CONFIG", { get: () => value, set: () => {} });
  }, config);
}

/**
 * A device of the test server: a fresh browser context with its own VELORA_CONFIG. `config` adds fields
 * to VELORA_CONFIG (a short `pollIntervalMs`, for instance); `firstRunGuide` lets the guide open
 * by itself at an account's first start; `options` go to the context.
 */
export async function newDevice(env, { config = {}, firstRunGuide = false, ...options } = {}) {
  // The interface follows the platform's language: a device is Turkish unless a test asks for
  // another locale.
  const context = await env.browser.newContext({ locale: "tr-TR", ...options });
  // The guide opens by itself at an account's first start and would cover the workspace; only
  // the tests of that first run (`firstRunGuide`) see it.
  if (!firstRunGuide)
    await context.addInitScript((marker) => {
      const read = Storage.prototype.getItem;
      Storage.prototype.getItem = function getItem(key) {
        return String(key).startsWith(marker) ? "seen" : read.call(this, key);
      };
    }, "velora_guide_seen_");
  await setDeviceConfig(context, env.server, undefined, config);
  return context;
}

/** Shows `html` in `page` at `/name` of the server's origin, so its modules load from build/ui. */
export async function openServedPage(page, server, name, html) {
  await page.route(`${server.url}/${name}`, (route) =>
    route.fulfill({ contentType: "text/html", body: html }),
  );
  await page.goto(`${server.url}/${name}`);
  return page;
}

/** Waits until the entry module has run and the start sequence has settled. */
export async function waitForStart(page) {
  await page.waitForFunction(() => window.VeloraConfirm && window.veloraAuthUI);
  await page.waitForFunction(
    () =>
      performance.getEntriesByName("velora:ready").length > 0 ||
      !document.getElementById("auth-overlay").hidden,
  );
}

export async function openApp(context, server) {
  const page = await context.newPage();
  await page.goto(`${server.url}/`);
  await waitForStart(page);
  return page;
}

/** Signs in with an e-mail code on the shown sign-in card; resolves once the page has reloaded. */
export async function signInWithCode(page, server, email) {
  const since = Date.now() - 1000;
  await page.fill("#auth-email", email);
  await page.click("#auth-send");
  await page.waitForSelector("#auth-step-code:not([hidden])");
  const code = await waitForCode(server.dataDir, email, { since });
  await page.fill("#auth-code", code);
  await Promise.all([page.waitForEvent("load"), page.click("#auth-verify")]);
  await waitForStart(page);
}

/** Signs in through the server's local provider page that stands in for Google. */
export async function signInWithDevGoogle(page, email) {
  await page.click("#auth-google");
  await page.waitForSelector("form #email");
  await page.fill("#email", email);
  await Promise.all([page.waitForEvent("load"), page.click("button[type=submit]")]);
  await waitForStart(page);
}

/**
 * A device with the application open and `email` signed in. System message boxes are dismissed.
 * `config` adds fields to VELORA_CONFIG.
 */
export async function openSignedIn(
  env,
  email,
  { config = {}, viewport = { width: 1200, height: 800 } } = {},
) {
  const context = await newDevice(env, { config, viewport });
  const page = await openApp(context, env.server);
  page.on("dialog", (dialog) => dialog.dismiss());
  await signInWithCode(page, env.server, email);
  return { context, page };
}

/** Adds a further account through the sign-in card in add mode; the page reloads into it. */
export async function addAccount(page, server, email) {
  await page.evaluate(() => window.veloraAuthUI.openAddAccount());
  await signInWithCode(page, server, email);
}

/** The page's active account id and the stored state an observer cares about. */
export function deviceState(page) {
  return page.evaluate(async () => {
    const db = await new Promise((resolve) => {
      const open = indexedDB.open("velora");
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => resolve(null);
    });
    let keys = [];
    if (db?.objectStoreNames.contains("kv")) {
      keys = await new Promise((resolve) => {
        const req = db.transaction("kv").objectStore("kv").getAllKeys();
        req.onsuccess = () => resolve(req.result.map(String));
        req.onerror = () => resolve([]);
      });
    }
    db?.close();
    return {
      uid: window.veloraAuth?.getActiveUid() ?? null,
      keys: keys.sort(),
      localKeys: Object.keys(localStorage).sort(),
      signedIn: document.getElementById("auth-overlay").hidden,
      emptyView: !document.getElementById("sections-empty-view").hidden,
    };
  });
}
