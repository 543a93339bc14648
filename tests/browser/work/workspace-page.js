// Shared by the workspace's browser tests: a signed-in application page against a real server,
// signing in with the one-time code the server wrote to its outbox.
import { waitForCode } from "../../support/outbox.js";
import { serveConfig } from "../app/app-page.js";

/** Resolves once the (re)loaded page's workspace has started for a signed-in account. */
export const waitForWorkspace = (page) =>
  page.waitForFunction(() => performance.getEntriesByName("velora:ready").length > 0, null, { timeout: 15000 });

/**
 * Signs `email` in on `page` (already showing the application) through the vault's own sign-in
 * operations, then waits for the reloaded workspace. A second call adds a second account.
 */
export async function signIn(page, server, email) {
  const since = Date.now();
  const sent = await page.evaluate((e) => window.veloraAuth.sendOtp(e), email);
  if (!sent.ok) throw new Error(`sendOtp: ${sent.error}`);
  const code = await waitForCode(server.dataDir, email, { since });
  const verified = await page.evaluate(([e, c]) => window.veloraAuth.verifyOtp(e, c), [email, code]);
  if (!verified.ok) throw new Error(`verifyOtp: ${verified.error}`);
  await page.reload();
  await waitForWorkspace(page);
}

/** A new context (a device) with the application open and `email` signed in. */
export async function openSignedIn(browser, server, email, { config = {}, viewport = { width: 1200, height: 800 } } = {}) {
  const context = await browser.newContext({ viewport });
  await serveConfig(context, server, undefined, config);
  const page = await context.newPage();
  page.on("dialog", (dialog) => dialog.dismiss());
  await page.goto(`${server.url}/`);
  await page.waitForFunction(() => window.veloraAuth && window.VeloraConfirm);
  await signIn(page, server, email);
  return { context, page };
}
