// Shared by the workspace's browser tests: a device (browser context) with the application open
// and an account signed in with the one-time code from the server's outbox.
import { openApp, serveConfig, signInWithCode } from "../app/app-page.js";

/** `config` adds fields to VELORA_CONFIG (a short `pollIntervalMs`, for instance). */
export async function openSignedIn(browser, server, email, { config = {}, viewport = { width: 1200, height: 800 } } = {}) {
  const context = await browser.newContext({ viewport });
  await serveConfig(context, server, undefined, config);
  const page = await openApp(context, server);
  page.on("dialog", (dialog) => dialog.dismiss());
  await signInWithCode(page, server, email);
  return { context, page };
}

/** Adds a further account through the sign-in card in add mode; the page reloads into it. */
export async function addAccount(page, server, email) {
  await page.evaluate(() => window.veloraAuthUI.openAddAccount());
  await signInWithCode(page, server, email);
}
