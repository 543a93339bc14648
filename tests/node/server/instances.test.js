// Two velora-server instances on one PostgreSQL database behind nginx serve one set of users:
// a session made on one holds on the other, refresh rotation and rate limits hold across them.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { randomBytes } from "node:crypto";
import { startServer } from "../../support/server.js";
import { readOutbox, waitForCode } from "../../support/outbox.js";
import { startNginx } from "../../support/nginx.js";
import { appClient, freshDatabase, raw, signIn, uniqueEmail } from "./helpers.js";

const publishableKey = `sb_publishable_${"I".repeat(22)}_NSTANCES`;
const mailsPerClient = 3;

describe("two instances on one PostgreSQL database behind nginx", () => {
  let database;
  let one;
  let two;
  let proxy;
  before(async () => {
    database = freshDatabase();
    const env = {
      VELORA_DATABASE_URL: database.url,
      VELORA_PUBLISHABLE_KEY: publishableKey,
      VELORA_JWT_SECRET: randomBytes(32).toString("hex"),
      VELORA_TRUSTED_PROXIES: "127.0.0.1",
      VELORA_MAILS_PER_CLIENT_HOUR: String(mailsPerClient),
    };
    // One after the other: the first creates the tables.
    one = { ...(await startServer({ ui: null, env })), publishableKey };
    two = { ...(await startServer({ ui: null, env })), publishableKey };
    const upstream = (s) => new URL(s.url).host;
    proxy = { ...(await startNginx([upstream(one), upstream(two)])), publishableKey };
  });
  after(async () => {
    await proxy?.stop();
    await two?.stop();
    await one?.stop();
    database?.drop();
  });

  const refresh = (server, token) =>
    raw(server, "POST", "/auth/v1/token?grant_type=refresh_token", {
      body: { refresh_token: token },
    });

  test("signed in on one, read and written and refreshed on the other", async () => {
    const ada = await signIn(one);
    const onTwo = appClient(two);
    const set = await onTwo.auth.setSession({
      access_token: ada.session.access_token,
      refresh_token: ada.session.refresh_token,
    });
    assert.equal(set.error, null);
    const written = await onTwo.from("kv_store").upsert({
      user_id: ada.user.id,
      key: "sections",
      value: ["iki"],
      updated_at: new Date().toISOString(),
    });
    assert.equal(written.error, null);
    const read = await ada.client.from("kv_store").select("value").eq("key", "sections").single();
    assert.deepEqual(read.data.value, ["iki"]);

    // Refreshed on the second; the same token at once on the first gets the same session.
    const rotated = await refresh(two, ada.session.refresh_token);
    assert.equal(rotated.status, 200);
    const retried = await refresh(one, ada.session.refresh_token);
    assert.equal(retried.status, 200);
    assert.equal(retried.json.refresh_token, rotated.json.refresh_token);
    const user = await raw(one, "GET", "/auth/v1/user", { token: rotated.json.access_token });
    assert.equal(user.status, 200);

    // Signed out on the first: the session is gone on the second too.
    const out = await raw(one, "POST", "/auth/v1/logout?scope=local", {
      token: rotated.json.access_token,
    });
    assert.equal(out.status, 204);
    const gone = await raw(two, "GET", "/auth/v1/user", { token: rotated.json.access_token });
    assert.equal(gone.status, 403);
    assert.equal((await refresh(two, rotated.json.refresh_token)).status, 400);

    // Nor do its access tokens read or write any more: at once on the first, and on the second
    // (which has seen the session alive) once it asks the database again, within seconds.
    const readWith = (server, token) =>
      raw(server, "GET", "/rest/v1/kv_store?select=value&key=eq.sections", { token });
    assert.equal((await readWith(one, rotated.json.access_token)).status, 401);
    const until = Date.now() + 10000;
    let lateRead = await readWith(two, ada.session.access_token);
    while (lateRead.status === 200 && Date.now() < until) {
      await new Promise((r) => setTimeout(r, 200));
      lateRead = await readWith(two, ada.session.access_token);
    }
    assert.equal(lateRead.status, 401);
    assert.equal(lateRead.json.code, "PGRST303");
    const lateWrite = await raw(two, "POST", "/rest/v1/kv_store", {
      token: rotated.json.access_token,
      body: { user_id: ada.user.id, key: "k", value: 1, updated_at: new Date().toISOString() },
    });
    assert.equal(lateWrite.status, 401);
  });

  test("requests alternating through nginx see one set of users and rows", async () => {
    const email = uniqueEmail();
    const client = appClient(proxy);
    const since = Date.now();
    assert.equal((await client.auth.signInWithOtp({ email })).error, null);
    const code = await Promise.any([one, two].map((s) => waitForCode(s.dataDir, email, { since })));
    const { data, error } = await client.auth.verifyOtp({ email, token: code, type: "email" });
    assert.equal(error, null);
    for (let i = 0; i < 6; i++) {
      const put = await client.from("kv_store").upsert({
        user_id: data.user.id,
        key: "n",
        value: i,
        updated_at: new Date().toISOString(),
      });
      assert.equal(put.error, null);
      const got = await client.from("kv_store").select("value").eq("key", "n").single();
      assert.equal(got.data.value, i);
    }
  });

  test("the resend interval and the mail limit per client hold across instances", async () => {
    const email = uniqueEmail();
    const otp = (server, address) =>
      raw(server, "POST", "/auth/v1/otp", { body: { email: address } });
    assert.equal((await otp(one, email)).status, 200);
    const again = await otp(two, email);
    assert.equal(again.status, 429);
    assert.equal(again.json.error_code, "over_email_send_rate_limit");

    // Through nginx from a client address of its own: nginx names it, both instances count it.
    const viaProxy = (address) =>
      new Promise((resolve, reject) => {
        const req = http.request(
          `${proxy.url}/auth/v1/otp`,
          {
            method: "POST",
            localAddress: "127.0.0.9",
            headers: { apikey: publishableKey, "Content-Type": "application/json" },
          },
          (res) => {
            let text = "";
            res.on("data", (d) => (text += d));
            res.on("end", () => resolve({ status: res.statusCode, json: JSON.parse(text) }));
          },
        );
        req.on("error", reject);
        req.end(JSON.stringify({ email: address }));
      });
    const before = [one, two].map((s) => readOutbox(s.dataDir).length);
    const answers = [];
    for (let i = 0; i < mailsPerClient + 3; i++) answers.push(await viaProxy(uniqueEmail("flood")));
    assert.deepEqual(
      answers.map((a) => a.status),
      [...Array(mailsPerClient).fill(200), 429, 429, 429],
    );
    assert.ok(
      answers.slice(mailsPerClient).every((a) => a.json.error_code === "over_request_rate_limit"),
    );
    const added = [one, two].map((s, i) => readOutbox(s.dataDir).length - before[i]);
    assert.equal(added[0] + added[1], mailsPerClient);
    assert.ok(added[0] > 0 && added[1] > 0, `both instances sent: ${added}`);
  });
});
