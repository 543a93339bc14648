// Two accounts on one device with the real client: add, switch, remove, sign out, come back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cloudTestbed, openWindow, signInByCode, storedValue } from "./support/cloud-window.js";

const bed = cloudTestbed();
const d = bed.device();

test("two accounts are kept apart through switch, removal and sign-out", async () => {
  const emailA = `alpha-${process.pid}@example.com`;
  const emailB = `beta-${process.pid}@example.com`;
  const w = openWindow(d, bed.server);
  await signInByCode(w, bed.server, emailA);
  const uidA = w.veloraAuth.getActiveUid();
  await w.api.save("sections", { sections: ["A"] });
  await signInByCode(w, bed.server, emailB);
  const uidB = w.veloraAuth.getActiveUid();
  assert.notEqual(uidA, uidB);
  assert.equal(w.veloraAuth.hasMultipleAccounts(), true);
  assert.deepEqual(
    w.veloraAuth.listAccounts().map((a) => [a.email, a.active]),
    [
      [emailB, true],
      [emailA, false],
    ],
  );
  assert.equal(await w.api.load("sections"), null, "B starts empty");

  assert.deepEqual(await w.veloraAuth.switchAccount(uidA), { ok: true });
  assert.equal(w.page.reloads, 1);
  const onA = openWindow(d, bed.server);
  assert.equal(onA.veloraAuth.getActiveUid(), uidA);
  assert.deepEqual(await onA.api.load("sections"), { sections: ["A"] });

  assert.deepEqual(await onA.veloraAuth.removeAccount(uidB), { ok: true });
  assert.equal(onA.page.reloads, 0);
  assert.deepEqual(
    onA.veloraAuth.listAccounts().map((a) => a.uid),
    [uidA],
  );

  assert.deepEqual(await onA.veloraAuth.signOut(), { ok: true });
  assert.equal(onA.page.reloads, 1);
  const signedOut = openWindow(d, bed.server);
  assert.equal(signedOut.veloraAuth.getActiveUid(), null);
  assert.equal(await signedOut.veloraAuth.isLoggedIn(), false);
  assert.deepEqual(signedOut.veloraAuth.listAccounts(), []);
  assert.deepEqual(
    await storedValue(signedOut, "sections", uidA),
    { sections: ["A"] },
    "notes stay on the device",
  );

  await signInByCode(signedOut, bed.server, emailA);
  assert.deepEqual(await signedOut.api.load("sections"), { sections: ["A"] });
});
