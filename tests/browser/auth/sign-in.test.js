// Signing in by e-mail code in Chromium against a real velora-server: the gate before sign-in,
// the code from the outbox, the empty first start, staying signed in across a reload.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  deviceState,
  newDevice,
  openApp,
  signInWithCode,
  useServerAndBrowser,
  waitForStart,
} from "../fixture.js";

const env = useServerAndBrowser();

/**
 * Waits out the flush the page runs shortly after it starts: a timer as long, set now, fires
 * after that one, and a flush still running is what syncNow hands back.
 */
const pastFirstFlush = (page) =>
  page.evaluate(async () => {
    const { FIRST_FLUSH_MS } = await import("./cloud/sync/flush-triggers.js");
    await new Promise((r) => setTimeout(r, FIRST_FLUSH_MS));
    await window.api.syncNow();
  });

const rows = (page) =>
  page.evaluate(async () => {
    const { data, error } = await window.supa.from("kv_store").select("key");
    if (error) throw new Error(error.message);
    return data.map((r) => r.key).sort();
  });

test("before sign-in nothing is read or written; the card covers the window", async () => {
  const context = await newDevice(env);
  const page = await context.newPage();
  const dataRequests = [];
  page.on("request", (r) => {
    if (r.url().includes("/rest/v1/")) dataRequests.push(r.url());
  });
  await page.goto(`${env.server.url}/`);
  await waitForStart(page);
  await pastFirstFlush(page);
  const state = await deviceState(page);
  assert.equal(state.signedIn, false);
  assert.deepEqual(state.keys, [], "no value in the device store");
  assert.deepEqual(
    state.localKeys.filter((k) => /^velora_(meta|dirty|conflicts)/.test(k)),
    [],
  );
  assert.deepEqual(dataRequests, []);
  assert.deepEqual(
    await page.evaluate(() => [
      document.body.classList.contains("auth-locked"),
      document.activeElement.id,
    ]),
    [true, "auth-email"],
  );
  await context.close();
});

test("sign in with the code from the outbox, start empty without writing, stay signed in", async () => {
  const context = await newDevice(env);
  const page = await openApp(context, env.server);
  await signInWithCode(page, env.server, "  Deniz.Kaya@Example.com ");
  let state = await deviceState(page);
  assert.equal(state.signedIn, true);
  assert.match(state.uid, /\S/);
  assert.equal(state.emptyView, true, "the empty view is shown");
  assert.equal(await page.evaluate(() => document.body.classList.contains("auth-locked")), false);
  await pastFirstFlush(page);
  assert.deepEqual(
    state.keys.filter((k) => k.endsWith("/sections")),
    [],
    "no sections value on the device",
  );
  assert.deepEqual(await rows(page), [], "no row in the backend");
  assert.equal(await page.evaluate(() => localStorage.getItem("velora_last_uid")), state.uid);

  await page.reload();
  await waitForStart(page);
  state = await deviceState(page);
  assert.equal(state.signedIn, true);
  assert.equal(state.emptyView, true);
  assert.equal(await page.evaluate(() => window.veloraAuth.getEmail()), "deniz.kaya@example.com");
  await context.close();
});

test("a wrong code keeps the code step and says why; the send button waits out its cooldown", async () => {
  const context = await newDevice(env);
  const page = await openApp(context, env.server);
  await page.fill("#auth-email", "wrong.code@example.com");
  await page.click("#auth-send");
  await page.waitForSelector("#auth-step-code:not([hidden])");
  await page.fill("#auth-code", "000000");
  await page.click("#auth-verify");
  await page.waitForSelector(".auth-status-error");
  const seen = await page.evaluate(() => ({
    status: document.getElementById("auth-status").textContent,
    codeStep: !document.getElementById("auth-step-code").hidden,
    verifyEnabled: !document.getElementById("auth-verify").disabled,
  }));
  assert.deepEqual(seen, {
    status: "Hata: Kod geçersiz veya süresi dolmuş. Yeni kod isteyip tekrar dene.",
    codeStep: true,
    verifyEnabled: true,
  });
  await page.click("#auth-back");
  const send = await page.evaluate(() => {
    const b = document.getElementById("auth-send");
    return [b.disabled, b.textContent];
  });
  assert.equal(send[0], true);
  assert.match(send[1], /^Tekrar gönder \((59|60) sn\)$/);
  await context.close();
});
