// The shares operations of the facade against a real velora-server through the official client:
// the row as sent, the two lists, the receiver's answer and what others may not do.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cloudTestbed, openWindow, signInByCode } from "./support/cloud-window.js";

const bed = cloudTestbed();
let serial = 0;
const newEmail = () => `paylasim${++serial}-${process.pid}@example.com`;

async function signedIn(email) {
  const win = openWindow(bed.device(), bed.server);
  await signInByCode(win, bed.server, email);
  return win;
}

test("a share reaches the receiver by address and each side sees it; only the receiver answers once", async () => {
  const senderEmail = newEmail();
  const receiverEmail = newEmail();
  const sender = await signedIn(senderEmail);
  const receiver = await signedIn(receiverEmail);
  const content = { id: "i_1", title: "Not", content: "<p>x</p>" };

  assert.deepEqual(
    await sender.api.sendShare({
      receiverEmail: `  ${receiverEmail.toUpperCase()} `,
      contentType: "item",
      content,
      message: "   ",
    }),
    { ok: true },
  );
  const [incoming] = await receiver.api.listIncomingShares();
  assert.equal(incoming.receiver_email, receiverEmail);
  assert.equal(incoming.sender_id, sender.veloraAuth.getActiveUid());
  assert.equal(incoming.message, null);
  assert.equal(incoming.status, "pending");
  assert.deepEqual(incoming.content_data.content, content);
  assert.equal(incoming.content_data._share_meta.senderEmail, senderEmail);
  assert.equal(typeof incoming.content_data._share_meta.sentAt, "number");
  assert.deepEqual(await sender.api.listIncomingShares(), []);
  assert.deepEqual(
    (await sender.api.listSentShares()).map((r) => r.id),
    [incoming.id],
  );

  // The sender cannot answer for the receiver.
  await assert.rejects(sender.api.updateShareStatus(incoming.id, "accepted"), {
    message: "share-not-updated",
  });
  assert.deepEqual(await receiver.api.updateShareStatus(incoming.id, "accepted"), { ok: true });
  // A second answer (another device, a retry) changes nothing and says so.
  await assert.rejects(receiver.api.updateShareStatus(incoming.id, "rejected"), {
    message: "share-not-updated",
  });
  const [sent] = await sender.api.listSentShares();
  assert.equal(sent.status, "accepted");
});

test("lists are newest first; without an account they are empty and sending says no-user", async () => {
  const sender = await signedIn(newEmail());
  const receiverEmail = newEmail();
  for (const name of ["bir", "iki", "üç"]) {
    await sender.api.sendShare({
      receiverEmail,
      contentType: "section",
      content: { name },
      message: name,
    });
  }
  const receiver = await signedIn(receiverEmail);
  const names = (await receiver.api.listIncomingShares()).map((r) => r.content_data.content.name);
  assert.deepEqual(names, ["üç", "iki", "bir"]);

  const nobody = openWindow(bed.device(), bed.server);
  assert.deepEqual(await nobody.api.listIncomingShares(), []);
  assert.deepEqual(await nobody.api.listSentShares(), []);
  await assert.rejects(
    nobody.api.sendShare({ receiverEmail, contentType: "item", content: {}, message: "" }),
    { message: "no-user" },
  );
});

test("the badge's count asks for ids and statuses only and counts the pending shares", async () => {
  const receiverEmail = newEmail();
  const sender = await signedIn(newEmail());
  const big = `<p>${"x".repeat(200_000)}</p>`;
  for (const title of ["bir", "iki", "üç"]) {
    await sender.api.sendShare({
      receiverEmail,
      contentType: "item",
      content: { title, content: big },
      message: "",
    });
  }
  const device = bed.device();
  const receiver = openWindow(device, bed.server);
  await signInByCode(receiver, bed.server, receiverEmail);
  const [newest] = await receiver.api.listIncomingShares();
  await receiver.api.updateShareStatus(newest.id, "accepted");

  const before = device.net.requests.length;
  assert.equal(await receiver.api.countPendingShares(), 2);
  const asked = device.net.requests.slice(before).filter((r) => r.url.includes("/shares"));
  assert.equal(asked.length, 1);
  const query = new URL(asked[0].url).searchParams;
  assert.equal(query.get("select"), "id,status");
  assert.equal(query.get("status"), "eq.pending");
  assert.deepEqual(await sender.api.countPendingShares(), 0);
  assert.equal(await openWindow(bed.device(), bed.server).api.countPendingShares(), 0);
});
