// Two browser contexts as two devices of one account, and a device going offline and back.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  deviceState,
  newDevice,
  openApp,
  openSignedIn,
  signInWithDevGoogle,
  useServerAndBrowser,
  waitForStart,
} from "../../fixture.js";

let laptop;
let phone;

const EMAIL = "iki.cihaz@example.com";
const section = (id, name) => ({
  id,
  name,
  structure: "flat",
  type: "list",
  icon: "📚",
  sortOrder: 0,
  hidden: false,
  items: [
    { id: `${id}-i`, title: "Not", content: "<p>x</p>", images: [], createdAt: 1, updatedAt: 1 },
  ],
  createdAt: 1,
  updatedAt: 1,
});

const env = useServerAndBrowser({
  server: { args: ["--dev-oauth"] },
  async setUp() {
    ({ page: laptop } = await openSignedIn(env, EMAIL));
    // The second device signs in through the provider page; a second code would wait a minute.
    phone = await openApp(await newDevice(env), env.server);
    await signInWithDevGoogle(phone, EMAIL);
  },
});

test("both devices run for the same account", async () => {
  const [a, b] = [await deviceState(laptop), await deviceState(phone)];
  assert.equal(a.uid, b.uid);
  assert.deepEqual([a.emptyView, b.emptyView], [true, true]);
});

test("a value saved on one device is what the other loads at its next start", async () => {
  const result = await laptop.evaluate((value) => window.api.save("sections", value), {
    sections: [section("s_laptop", "Dizüstü")],
  });
  assert.deepEqual(result, { ok: true, synced: true });
  await phone.reload();
  await waitForStart(phone);
  const seen = await phone.evaluate(async () => {
    const { notesState } = await import("./app/state/notes.js");
    return {
      names: notesState.sections.map((s) => s.name),
      empty: !document.getElementById("sections-empty-view").hidden,
    };
  });
  assert.deepEqual(seen, { names: ["Dizüstü"], empty: false });
});

test("offline: saved on the device and pending; back online: pushed", async () => {
  const context = laptop.context();
  await context.setOffline(true);
  await laptop.waitForFunction(() => navigator.onLine === false);
  const offline = await laptop.evaluate(
    async (value) => {
      const result = await window.api.save("sections", value);
      return { result, pending: window.api.getPendingSyncCount() };
    },
    { sections: [section("s_offline", "Çevrimdışı yazıldı")] },
  );
  assert.deepEqual(offline, { result: { ok: true, synced: false, pending: true }, pending: 1 });
  assert.deepEqual(
    (await deviceState(laptop)).keys.filter((k) => k.endsWith("/notes/s/s_offline")).length,
    1,
    "the device copy holds it",
  );

  await context.setOffline(false);
  await laptop.waitForFunction(() => window.api.getPendingSyncCount() === 0, null, {
    timeout: 15000,
  });
  const fromPhone = await phone.evaluate(async () =>
    (await window.api.load("sections")).sections.map((s) => s.name),
  );
  assert.deepEqual(fromPhone, ["Çevrimdışı yazıldı"]);
});
