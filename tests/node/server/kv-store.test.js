// kv_store through the official client as the app uses it, and what other users cannot do.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { engines, raw, signIn } from "./helpers.js";

for (const engine of engines) {
  describe(`kv_store on ${engine.name}`, () => {
    let server;
    let ada;
    let bob;
    before(async () => {
      server = await engine.start({ env: { VELORA_MAX_BODY_BYTES: String(3 << 20) } });
      ada = await signIn(server);
      bob = await signIn(server);
    });
    after(async () => {
      await server?.stop();
    });

    const read = (who, key) =>
      who.client
        .from("kv_store")
        .select("value, updated_at")
        .eq("user_id", who.user.id)
        .eq("key", key)
        .maybeSingle();

    const write = (who, key, value, updatedAt = new Date().toISOString()) =>
      who.client
        .from("kv_store")
        .upsert(
          { user_id: who.user.id, key, value, updated_at: updatedAt },
          { onConflict: "user_id,key" },
        );

    test("upsert and read back keep the value and updated_at to the millisecond", async () => {
      const value = {
        sections: [{ id: "s1", name: "Genel", items: [{ title: "Başlıksız", n: 1.5 }] }],
      };
      const first = "2024-05-01T12:34:56.789Z";
      assert.equal((await write(ada, "sections", value, first)).error, null);
      let row = await read(ada, "sections");
      assert.equal(row.error, null);
      assert.deepEqual(row.data.value, value);
      assert.equal(Date.parse(row.data.updated_at), Date.parse(first));

      const now = new Date().toISOString();
      assert.equal((await write(ada, "sections", { sections: [] }, now)).error, null);
      row = await read(ada, "sections");
      assert.deepEqual(row.data.value, { sections: [] });
      assert.equal(Date.parse(row.data.updated_at), Date.parse(now));
    });

    test("a NUL in a key, a filter or a text value is refused and changes no row", async () => {
      assert.equal((await write(ada, "sections", ["real"])).error, null);
      const token = ada.session.access_token;
      const cases = [
        [
          "POST",
          "/rest/v1/kv_store?on_conflict=user_id,key",
          { user_id: ada.user.id, key: "sections\u0000junk", value: [] },
        ],
        ["POST", "/rest/v1/kv_store", { user_id: ada.user.id, key: "\u0000", value: [] }],
        ["GET", "/rest/v1/kv_store?key=eq.sections%00junk"],
        ["GET", "/rest/v1/kv_store?key=in.(a,sections%00)"],
        ["PATCH", "/rest/v1/kv_store?key=eq.sections", { key: "sections\u0000" }],
        [
          "POST",
          "/rest/v1/shares",
          {
            receiver_email: "x@example.com",
            content_type: "note",
            content_data: {},
            message: "a\u0000b",
          },
        ],
      ];
      for (const [method, path, body] of cases) {
        const headers = method === "POST" ? { Prefer: "resolution=merge-duplicates" } : {};
        const res = await raw(server, method, path, {
          token,
          headers,
          body: body && JSON.stringify(body).replace(/\\\\u0000/g, "\\u0000"),
        });
        assert.equal(res.status, 400, `${method} ${path}`);
        assert.equal(res.json.code, "22P05", `${method} ${path}`);
      }
      assert.deepEqual((await read(ada, "sections")).data.value, ["real"]);
      const all = await ada.client.from("kv_store").select("key");
      assert.ok(all.data.every(({ key }) => !key.includes("\u0000")));
    });

    test("a missing row gives no data and no error", async () => {
      const row = await read(ada, "trash");
      assert.equal(row.error, null);
      assert.equal(row.data, null);
    });

    test("a one-megabyte value round-trips; a body over the limit gets 413 JSON", async () => {
      const big = { sections: [{ content: "ğ".repeat(512 * 1024) }] };
      assert.equal((await write(ada, "big", big)).error, null);
      assert.deepEqual((await read(ada, "big")).data.value, big);
      const tooBig = { sections: [{ content: "x".repeat(4 << 20) }] };
      const { error, status } = await write(ada, "big", tooBig);
      assert.equal(status, 413);
      assert.equal(error.code, "PGRST413");
      assert.deepEqual((await read(ada, "big")).data.value, big);
    });

    test("another user's rows stay invisible and untouchable", async () => {
      await write(ada, "secret", { mine: true });
      // The client used with someone else's user id.
      const peek = await bob.client
        .from("kv_store")
        .select("value, updated_at")
        .eq("user_id", ada.user.id)
        .eq("key", "secret")
        .maybeSingle();
      assert.equal(peek.error, null);
      assert.equal(peek.data, null);
      const steal = await bob.client.from("kv_store").upsert(
        {
          user_id: ada.user.id,
          key: "secret",
          value: { mine: false },
          updated_at: new Date().toISOString(),
        },
        { onConflict: "user_id,key" },
      );
      assert.equal(steal.status, 403);
      assert.equal(steal.error.code, "42501");

      // Crafted calls with Ada's filters and Bob's token.
      const token = bob.session.access_token;
      const list = await raw(
        server,
        "GET",
        `/rest/v1/kv_store?select=*&user_id=eq.${ada.user.id}`,
        { token },
      );
      assert.equal(list.status, 200);
      assert.deepEqual(list.json, []);
      const all = await raw(server, "GET", "/rest/v1/kv_store?select=*&key=eq.secret", { token });
      assert.deepEqual(all.json, []);
      const patch = await raw(
        server,
        "PATCH",
        `/rest/v1/kv_store?user_id=eq.${ada.user.id}&key=eq.secret`,
        {
          token,
          body: { value: { mine: false } },
          headers: { Prefer: "return=representation" },
        },
      );
      assert.equal(patch.status, 200);
      assert.deepEqual(patch.json, []);
      const move = await raw(server, "PATCH", `/rest/v1/kv_store?user_id=eq.${bob.user.id}`, {
        token,
        body: { user_id: ada.user.id },
      });
      assert.equal(move.status, 403);
      const anonymous = await raw(server, "GET", "/rest/v1/kv_store?select=*", {
        token: server.publishableKey,
      });
      assert.equal(anonymous.status, 401);
      const forged = await raw(server, "GET", "/rest/v1/kv_store?select=*", {
        token: token.slice(0, -4) + "AAAA",
      });
      assert.equal(forged.status, 401);

      assert.deepEqual((await read(ada, "secret")).data.value, { mine: true });
    });

    test("bad requests get 400 with the error shape the client reads", async () => {
      const token = ada.session.access_token;
      const cases = [
        ["POST", "/rest/v1/kv_store", "{not json", "PGRST102"],
        ["POST", "/rest/v1/kv_store", JSON.stringify({ key: "k", colour: "red" }), "PGRST204"],
        ["GET", "/rest/v1/kv_store?select=value,password", undefined, "42703"],
        ["GET", "/rest/v1/kv_store?user_id=eq.1%20OR%201=1", undefined, "22P02"],
        ["GET", "/rest/v1/kv_store?user_id=eq.%FF%FE", undefined, "22P02"],
        ["GET", "/rest/v1/kv_store?key=matches.x", undefined, "PGRST100"],
        ["POST", "/rest/v1/kv_store", JSON.stringify({ value: 1 }), "23502"],
      ];
      for (const [method, path, body, code] of cases) {
        const res = await raw(server, method, path, { token, body });
        assert.equal(res.status, 400, `${method} ${path} ${body}`);
        assert.equal(res.json.code, code, `${method} ${path} ${body}`);
        assert.ok("message" in res.json && "details" in res.json && "hint" in res.json);
      }
      const unknown = await raw(server, "GET", "/rest/v1/users?select=*", { token });
      assert.equal(unknown.status, 404);
    });

    test("many rows in one request are written all together or not at all", async () => {
      const rows = (prefix, n) =>
        Array.from({ length: n }, (_, i) => ({
          user_id: ada.user.id,
          key: `${prefix}${i}`,
          value: i,
          updated_at: "2024-01-01T00:00:00.000Z",
        }));
      // Raw calls: the client's own column scan is quadratic in the number of rows.
      const token = ada.session.access_token;
      const many = await raw(server, "POST", "/rest/v1/kv_store?on_conflict=user_id,key", {
        token,
        body: rows("bulk-", 9000),
        headers: { Prefer: "resolution=merge-duplicates" },
      });
      assert.equal(many.status, 201);
      const last = await read(ada, "bulk-8999");
      assert.equal(last.data.value, 8999);

      // A plain insert whose last row collides: nothing of it stays.
      const batch = [...rows("batch-", 8999), rows("bulk-", 1)[0]];
      const failed = await raw(server, "POST", "/rest/v1/kv_store", { token, body: batch });
      assert.equal(failed.status, 409);
      assert.equal(failed.json.code, "23505");
      assert.equal((await read(ada, "batch-0")).data, null);
    });

    test("single-object reads and representation follow the Accept and Prefer headers", async () => {
      await write(ada, "one", { n: 1 });
      const token = ada.session.access_token;
      const single = await raw(server, "GET", `/rest/v1/kv_store?select=value&key=eq.one`, {
        token,
        headers: { Accept: "application/vnd.pgrst.object+json" },
      });
      assert.deepEqual(single.json, { value: { n: 1 } });
      const none = await raw(server, "GET", `/rest/v1/kv_store?select=value&key=eq.none`, {
        token,
        headers: { Accept: "application/vnd.pgrst.object+json" },
      });
      assert.equal(none.status, 406);
      assert.equal(none.json.code, "PGRST116");
      const back = await ada.client
        .from("kv_store")
        .upsert({
          user_id: ada.user.id,
          key: "two",
          value: [2],
          updated_at: "2024-01-02T03:04:05.006Z",
        })
        .select("key, value, updated_at")
        .single();
      assert.equal(back.error, null);
      assert.deepEqual(back.data, {
        key: "two",
        value: [2],
        updated_at: "2024-01-02T03:04:05.006+00:00",
      });
    });
  });
}
