// The account menu with two accounts signed in on one device: the list, switching, removing, and
// the sign-out question.
import { test } from "node:test";
import assert from "node:assert/strict";
import { addAccount, openSignedIn, useServerAndBrowser, waitForStart } from "../../fixture.js";

let page;

const rows = () =>
  page.$$eval("#account-menu-list .account-row", (els) =>
    els.map((e) => ({
      email: e.querySelector(".account-row-email").textContent,
      active: e.classList.contains("active"),
      end: e.querySelector(".account-row-check, .account-row-remove").textContent,
      hint: e.title,
    })),
  );

const env = useServerAndBrowser({
  async setUp() {
    ({ page } = await openSignedIn(env, "birinci@ornek.com"));
    await addAccount(page, env.server, "ikinci@ornek.com");
  },
});

test("with two accounts the menu lists the active one first with a check mark, the other with a remove button", async () => {
  assert.equal(await page.textContent("#sidebar-account-email"), "ikinci@ornek.com");
  assert.equal(await page.textContent("#sidebar-account-avatar"), "İ");
  await page.click("#btn-switch-account");
  assert.equal(await page.getAttribute("#btn-switch-account", "aria-expanded"), "true");
  assert.deepEqual(await rows(), [
    { email: "ikinci@ornek.com", active: true, end: "✓", hint: "Etkin hesap" },
    { email: "birinci@ornek.com", active: false, end: "×", hint: "birinci@ornek.com hesabına geç" },
  ]);
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#account-menu"), false);
});

test("switching opens the other account after the switch card", async () => {
  await page.click("#btn-switch-account");
  // The card lives only until the reload; the page notes in its session storage that it came.
  await page.evaluate(() => {
    new MutationObserver(() => {
      const card = document.querySelector(".account-switch-overlay .account-switch-title");
      if (card) sessionStorage.setItem("switch-card", card.textContent);
    }).observe(document.body, { childList: true });
  });
  const reloaded = page.waitForEvent("framenavigated");
  await page.click("#account-menu-list .account-row:not(.active)");
  await reloaded;
  await waitForStart(page);
  assert.equal(
    await page.evaluate(() => sessionStorage.getItem("switch-card")),
    "Hesap değiştiriliyor",
  );
  assert.equal(await page.textContent("#sidebar-account-email"), "birinci@ornek.com");
  assert.equal(await page.evaluate(() => window.api.getActiveEmail()), "birinci@ornek.com");
});

test("the sign-out question says the other accounts stay open; removing the other account leaves one", async () => {
  await page.click("#btn-switch-account");
  await page.click("#btn-logout");
  assert.match(
    await page.textContent(".confirm-detail"),
    /^Bu cihazdaki diğer hesaplar açık kalır\./,
  );
  await page.click(".confirm-cancel");

  await page.click("#btn-switch-account");
  await page.click("#account-menu-list .account-row-remove");
  assert.equal(await page.textContent(".confirm-title"), "Hesabı bu cihazdan kaldır");
  assert.equal(
    await page.textContent(".confirm-message"),
    "ikinci@ornek.com bu cihazdan kaldırılsın mı?",
  );
  await page.click(".confirm-ok");
  await page.waitForSelector(".toast-title:text('Hesap bu cihazdan kaldırıldı')");
  assert.equal(
    await page.textContent(".toast-detail"),
    "ikinci@ornek.com · notlar bulutta güvende.",
  );
  assert.equal(await page.evaluate(() => window.veloraAuth.listAccounts().length), 1);
  assert.equal(await page.textContent("#sidebar-account-email"), "birinci@ornek.com");

  await page.click("#btn-switch-account");
  assert.deepEqual(
    (await rows()).map((r) => r.email),
    ["birinci@ornek.com"],
  );
  await page.click("#btn-logout");
  assert.equal(
    await page.textContent(".confirm-detail"),
    "Notların güvende; aynı hesapla tekrar giriş yapınca geri gelir.",
  );
  await page.click(".confirm-cancel");
});
