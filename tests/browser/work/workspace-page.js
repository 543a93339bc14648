// Shared by the workspace's browser tests: a signed-in application page against a real server,
// signing in with the one-time code the server wrote to its outbox.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { serveConfig } from "../app/app-page.js";

const usedMails = new Set();

/** The newest sign-in code mailed to `email` and not used yet, waiting for it to arrive. */
export async function codeFromOutbox(server, email, { timeoutMs = 5000 } = {}) {
  const dir = path.join(server.dataDir, "outbox");
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    let names = [];
    try {
      names = readdirSync(dir).filter((n) => n.endsWith(".eml")).sort().reverse();
    } catch {
      // No mail yet.
    }
    for (const name of names) {
      const full = path.join(dir, name);
      if (usedMails.has(full)) continue;
      const text = readFileSync(full, "utf8");
      if (!text.includes(`To: ${email}`)) continue;
      const code = text.match(/^\s+(\d{6,10})\s*$/m)?.[1];
      if (code) {
        usedMails.add(full);
        return code;
      }
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no sign-in code for ${email}`);
}

const ready = (page) =>
  page.waitForFunction(() => performance.getEntriesByName("velora:ready").length > 0, null, { timeout: 15000 });

/**
 * Signs `email` in on `page` (already showing the application) through the vault's own sign-in
 * operations, then waits for the reloaded workspace. A second call adds a second account.
 */
export async function signIn(page, server, email) {
  const sent = await page.evaluate((e) => window.veloraAuth.sendOtp(e), email);
  if (!sent.ok) throw new Error(`sendOtp: ${sent.error}`);
  const code = await codeFromOutbox(server, email);
  const verified = await page.evaluate(([e, c]) => window.veloraAuth.verifyOtp(e, c), [email, code]);
  if (!verified.ok) throw new Error(`verifyOtp: ${verified.error}`);
  await page.reload();
  await ready(page);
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
