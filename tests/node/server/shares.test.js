// shares: sending, listing to sender and receiver only, and the receiver's answer.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { engines, raw, signIn } from "./helpers.js";

for (const engine of engines) {
  describe(`shares on ${engine.name}`, () => {
    let server;
    let ada;
    let bob;
    let eve;
    before(async () => {
      server = await engine.start();
      [ada, bob, eve] = [await signIn(server), await signIn(server), await signIn(server)];
    });
    after(async () => {
      await server?.stop();
    });

    // As the app sends: the sender's e-mail as it knows it (here a lie, which the server fixes).
    const send = (from, to, title, claimedSender = from.email) =>
      from.client.from("shares").insert({
        sender_id: from.user.id,
        receiver_email: to,
        content_type: "item",
        content_data: {
          _share_meta: { senderEmail: claimedSender, sentAt: Date.now() },
          content: { title },
        },
        message: null,
        status: "pending",
      });

    const incoming = (who) =>
      who.client
        .from("shares")
        .select("*")
        .eq("receiver_email", who.email.trim().toLowerCase())
        .order("created_at", { ascending: false })
        .limit(100);

    const sent = (who) =>
      who.client
        .from("shares")
        .select("*")
        .eq("sender_id", who.user.id)
        .order("created_at", { ascending: false })
        .limit(100);

    const setStatus = (who, id, status) =>
      who.client.from("shares").update({ status }).eq("id", id);

    test("a share reaches its receiver, newest first, with the sender's verified address", async () => {
      assert.equal(
        (await send(ada, `  ${bob.email.toUpperCase()} `, "first", "ceo@example.com")).error,
        null,
      );
      assert.equal((await send(ada, bob.email, "second")).error, null);
      const { data, error } = await incoming(bob);
      assert.equal(error, null);
      assert.deepEqual(
        data.map((r) => r.content_data.content.title),
        ["second", "first"],
      );
      const row = data[1];
      assert.equal(row.receiver_email, bob.email);
      assert.equal(row.sender_id, ada.user.id);
      assert.equal(row.status, "pending");
      assert.equal(row.message, null);
      assert.equal(row.content_data._share_meta.senderEmail, ada.email);
      assert.match(row.id, /^[0-9a-f-]{36}$/);
      assert.ok(Date.parse(row.created_at) <= Date.now());
      assert.deepEqual(
        (await sent(ada)).data.map((r) => r.id).sort(),
        data.map((r) => r.id).sort(),
      );
    });

    test("nobody else sees a share, even when asking for it", async () => {
      await send(ada, bob.email, "private");
      assert.deepEqual((await incoming(eve)).data, []);
      const peek = await eve.client.from("shares").select("*").eq("receiver_email", bob.email);
      assert.deepEqual(peek.data, []);
      const bySender = await eve.client.from("shares").select("*").eq("sender_id", ada.user.id);
      assert.deepEqual(bySender.data, []);
      const everything = await raw(server, "GET", "/rest/v1/shares?select=*", {
        token: eve.session.access_token,
      });
      assert.deepEqual(everything.json, []);
    });

    test("only the receiver answers, only the status, only once", async () => {
      await send(ada, bob.email, "answer me");
      const share = (await incoming(bob)).data.find(
        (r) => r.content_data.content.title === "answer me",
      );

      // The sender and a stranger change nothing.
      assert.equal((await setStatus(ada, share.id, "accepted")).error, null);
      assert.equal((await setStatus(eve, share.id, "accepted")).error, null);
      let row = (await sent(ada)).data.find((r) => r.id === share.id);
      assert.equal(row.status, "pending");

      // The receiver may not rewrite anything else.
      const rewrite = await bob.client
        .from("shares")
        .update({ message: "edited" })
        .eq("id", share.id);
      assert.equal(rewrite.status, 403);
      const backwards = await setStatus(bob, share.id, "pending");
      assert.equal(backwards.status, 403);

      assert.equal((await setStatus(bob, share.id, "accepted")).error, null);
      row = (await incoming(bob)).data.find((r) => r.id === share.id);
      assert.equal(row.status, "accepted");
      assert.equal((await setStatus(bob, share.id, "rejected")).error, null);
      row = (await sent(ada)).data.find((r) => r.id === share.id);
      assert.equal(row.status, "accepted");
    });

    test("a share is sent only in the caller's own name and starts pending", async () => {
      const forged = await bob.client.from("shares").insert({
        sender_id: ada.user.id,
        receiver_email: eve.email,
        content_type: "item",
        content_data: { content: {} },
        status: "pending",
      });
      assert.equal(forged.status, 403);
      const preaccepted = await bob.client.from("shares").insert({
        sender_id: bob.user.id,
        receiver_email: eve.email,
        content_type: "item",
        content_data: { content: {} },
        status: "accepted",
      });
      assert.equal(preaccepted.status, 403);
      const ownId = await bob.client.from("shares").insert({
        id: "33333333-3333-4333-8333-333333333333",
        sender_id: bob.user.id,
        receiver_email: eve.email,
        content_type: "item",
        content_data: { content: {} },
      });
      assert.equal(ownId.status, 403);
      assert.deepEqual((await incoming(eve)).data, []);
    });
  });
}
