// Opening the application against a test server, and signing in the way a person does: the page's
// `config.js` is answered with the test server's address and key (as `make run` writes it), and
// the sign-in code is read from the server's outbox.
import { waitForCode } from "../../support/outbox.js";

export async function serveConfig(context, server, key = server.publishableKey, extra = {}) {
  const config = { supabaseUrl: server.url, supabaseKey: key, oauthRedirect: "", ...extra };
  const body = `window.VELORA_CONFIG = ${JSON.stringify(config)};`;
  await context.route(`${server.url}/config.js`, (route) => route.fulfill({ contentType: "text/javascript", body }));
}

/** Waits until the entry module has run and the start sequence has settled. */
export async function waitForStart(page) {
  await page.waitForFunction(() => window.VeloraConfirm && window.veloraAuthUI);
  await page.waitForFunction(
    () => performance.getEntriesByName("velora:ready").length > 0 || !document.getElementById("auth-overlay").hidden,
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
