// Two accounts in one browser profile: adding the second keeps the first, each has its own
// namespace on the device, and an account switch in one window reloads the other.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  addAccount,
  deviceState,
  openSignedIn,
  useServerAndBrowser,
  waitForStart,
} from "../../fixture.js";

let context;
let page;
let first;
let second;

const env = useServerAndBrowser({
  async setUp() {
    ({ context, page } = await openSignedIn(env, "birinci@example.com"));
    first = (await deviceState(page)).uid;
    await page.evaluate(() =>
      window.api.save("sections", {
        sections: [{ id: "s_1", name: "Birincinin", structure: "flat", items: [] }],
      }),
    );
    await addAccount(page, env.server, "ikinci@example.com");
    second = (await deviceState(page)).uid;
  },
});

test("the added account opens empty; both stay on the device in separate namespaces", async () => {
  assert.notEqual(first, second);
  const state = await deviceState(page);
  assert.equal(state.uid, second);
  assert.equal(state.emptyView, true, "the first account's notes do not show");
  // The first account's notes are kept as records under its own namespace only.
  assert.ok(state.keys.includes(`u/${first}/notes`), state.keys.join(", "));
  assert.deepEqual(
    state.keys.filter((k) => !k.startsWith(`u/${first}/`)),
    [],
  );
  const accounts = await page.evaluate(() =>
    window.veloraAuth.listAccounts().map((a) => [a.email, a.active]),
  );
  assert.deepEqual(accounts, [
    ["ikinci@example.com", true],
    ["birinci@example.com", false],
  ]);
});

test("add mode: the card can be closed, with Escape too, and the workspace stays", async () => {
  await page.evaluate(() => window.veloraAuthUI.openAddAccount());
  assert.equal(await page.isVisible("#auth-cancel"), true);
  assert.match(await page.textContent("#auth-subtitle"), /^Mevcut oturumun açık kalacak/);
  await page.keyboard.press("Escape");
  assert.equal(await page.isHidden("#auth-overlay"), true);
  assert.equal(await page.evaluate(() => document.body.classList.contains("auth-locked")), false);
});

test("switching in a second window reloads the first one, which then runs for the new account", async () => {
  const other = await context.newPage();
  await other.goto(`${env.server.url}/`);
  await waitForStart(other);
  await page.evaluate(() => (window.__sameDocument = true));
  // Both windows reload: the second one for the switch it made.
  const reloaded = [page, other].map((p) => p.waitForEvent("load"));
  await other.evaluate((uid) => window.veloraAuth.switchAccount(uid), first);
  await Promise.all(reloaded);
  await waitForStart(page);
  assert.equal(await page.evaluate(() => window.__sameDocument), undefined);
  const state = await deviceState(page);
  assert.equal(state.uid, first);
  assert.equal(state.emptyView, false, "the first account's notes are back");
  // Closed once its reload is through: a close that meets a reload on its way can wait forever.
  await waitForStart(other);
  await other.close();
});
