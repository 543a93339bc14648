// An access token stops reading and writing the tables once its session has ended, with the
// error the official client takes for an expired token, and the client then signs out cleanly.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { engines, raw, signIn, signInWithGoogle, uniqueEmail } from "./helpers.js";

const readPath = "/rest/v1/kv_store?select=value&key=eq.sections";

for (const engine of engines) {
  describe(`ended sessions on ${engine.name}`, () => {
    let server;
    before(async () => {
      server = await engine.start({ args: ["--dev-oauth"] });
    });
    after(async () => {
      await server?.stop();
    });

    const read = (token) => raw(server, "GET", readPath, { token });

    function assertEnded(reply) {
      assert.equal(reply.status, 401, reply.text);
      assert.equal(reply.json.code, "PGRST303");
      assert.equal(reply.json.message, "JWT expired");
    }

    test("the token of a session signed out here is refused at once, others stand", async () => {
      const email = uniqueEmail();
      const one = await signIn(server, email);
      const two = await signInWithGoogle(server, email);
      const three = await signInWithGoogle(server, email);
      for (const s of [one, two, three])
        assert.equal((await read(s.session.access_token)).status, 200);

      assert.equal((await one.client.auth.signOut({ scope: "local" })).error, null);
      assertEnded(await read(one.session.access_token));
      const write = await raw(server, "POST", "/rest/v1/kv_store", {
        token: one.session.access_token,
        body: {
          user_id: one.user.id,
          key: "sections",
          value: [],
          updated_at: new Date().toISOString(),
        },
      });
      assertEnded(write);
      assert.equal((await read(two.session.access_token)).status, 200);

      assert.equal((await two.client.auth.signOut({ scope: "others" })).error, null);
      assertEnded(await read(three.session.access_token));
      assert.equal((await read(two.session.access_token)).status, 200);
      assert.equal((await two.client.auth.signOut({ scope: "global" })).error, null);
      assertEnded(await read(two.session.access_token));
    });

    test("signed out on another device, the client is refused and signs out cleanly", async () => {
      const email = uniqueEmail();
      const laptop = await signIn(server, email);
      const phone = await signInWithGoogle(server, email);
      assert.equal((await phone.client.auth.signOut({ scope: "global" })).error, null);

      const refused = await laptop.client.from("kv_store").select("value").eq("key", "sections");
      assert.equal(refused.status, 401);
      assert.equal(refused.error.code, "PGRST303");

      const events = [];
      laptop.client.auth.onAuthStateChange((event) => events.push(event));
      const user = await laptop.client.auth.getUser();
      assert.equal(user.data.user, null);
      assert.equal(user.error.name, "AuthSessionMissingError");
      assert.equal((await laptop.client.auth.signOut({ scope: "local" })).error, null);
      assert.equal(laptop.client.auth.storage.getItem("velora-auth"), null);
      assert.ok(events.includes("SIGNED_OUT"), events.join());
    });
  });
}
