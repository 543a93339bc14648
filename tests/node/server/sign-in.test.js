// Sign-in by e-mail code, sessions, refresh and sign-out with the official client.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { waitForCode, readOutbox } from "../../support/outbox.js";
import { appClient, engines, raw, signIn, signInWithGoogle, uniqueEmail } from "./helpers.js";

for (const engine of engines) {
  describe(`sign-in on ${engine.name}`, () => {
    let server;
    before(async () => {
      server = await engine.start({ args: ["--dev-oauth"] });
    });
    after(async () => {
      await server?.stop();
    });

    test("a code from the outbox signs in and gives the session the app reads", async () => {
      const email = uniqueEmail("Ada");
      const { client, session } = await signIn(server, email.toUpperCase());
      assert.equal(session.user.email, email.toLowerCase());
      assert.match(session.user.id, /^[0-9a-f-]{36}$/);
      assert.equal(session.user.app_metadata.provider, "email");
      assert.equal(session.token_type, "bearer");
      assert.ok(session.expires_at > Date.now() / 1000 + 3500);
      const claims = JSON.parse(Buffer.from(session.access_token.split(".")[1], "base64url"));
      assert.equal(claims.sub, session.user.id);
      assert.equal(claims.role, "authenticated");
      assert.equal(claims.aal, "aal1");
      assert.ok(claims.session_id);
      const stored = JSON.parse(client.auth.storage.getItem("velora-auth"));
      assert.equal(stored.user.id, session.user.id);
      const mail = readOutbox(server.dataDir).find((m) => m.to === email.toLowerCase());
      assert.equal(mail.subject, "Velora giriş kodun");
      assert.match(mail.body, /giriş kodun/);
    });

    test("a second code within a minute gets the hosted rate-limit error", async () => {
      const email = uniqueEmail();
      const client = appClient(server);
      assert.equal((await client.auth.signInWithOtp({ email })).error, null);
      const { error } = await client.auth.signInWithOtp({ email });
      assert.equal(error.status, 429);
      assert.equal(error.code, "over_email_send_rate_limit");
      assert.match(
        error.message,
        /^For security purposes, you can only request this after (60|59) seconds\.$/,
      );
    });

    test("five wrong codes make the code useless", async () => {
      const email = uniqueEmail();
      const client = appClient(server);
      const since = Date.now();
      await client.auth.signInWithOtp({ email });
      const code = await waitForCode(server.dataDir, email, { since });
      const wrong = code === "123456" ? "654321" : "123456";
      for (let i = 0; i < 5; i++) {
        const { error } = await client.auth.verifyOtp({ email, token: wrong, type: "email" });
        assert.equal(error.message, "Token has expired or is invalid");
        assert.equal(error.code, "otp_expired");
      }
      const { data, error } = await client.auth.verifyOtp({ email, token: code, type: "email" });
      assert.equal(data.session, null);
      assert.equal(error.code, "otp_expired");
    });

    test("an unknown address is refused when sign-up is off", async () => {
      const client = appClient(server);
      const { error } = await client.auth.signInWithOtp({
        email: uniqueEmail(),
        options: { shouldCreateUser: false },
      });
      assert.equal(error.code, "otp_disabled");
    });

    // Ending the session when a token comes back after the retry window is in the store's unit
    // tests, which set the clock.
    test("refresh rotates the token; two refreshes with one token at once get the same session", async () => {
      const { session } = await signIn(server);
      const first = session.refresh_token;
      const refresh = (token) =>
        raw(server, "POST", "/auth/v1/token?grant_type=refresh_token", {
          body: { refresh_token: token },
        });
      const sessionId = (answer) =>
        JSON.parse(Buffer.from(answer.json.access_token.split(".")[1], "base64url")).session_id;
      const [one, two] = await Promise.all([refresh(first), refresh(first)]);
      assert.equal(one.status, 200);
      assert.equal(two.status, 200);
      const second = one.json.refresh_token;
      assert.notEqual(second, first);
      assert.equal(two.json.refresh_token, second);
      assert.equal(sessionId(two), sessionId(one));
      assert.equal(one.json.user.id, session.user.id);

      const third = await refresh(second);
      assert.equal(third.status, 200);
      // The first token's new token was exchanged in turn: a late retry is refused, and the
      // session stays.
      const late = await refresh(first);
      assert.equal(late.status, 400);
      assert.equal(late.json.error_code, "refresh_token_already_used");
      assert.equal((await refresh(third.json.refresh_token)).status, 200);
      const user = await raw(server, "GET", "/auth/v1/user", { token: third.json.access_token });
      assert.equal(user.status, 200);
    });

    test("sign-out with local scope ends only that session", async () => {
      const email = uniqueEmail();
      const one = await signIn(server, email);
      const two = await signInWithGoogle(server, email);
      assert.equal(two.session.user.id, one.session.user.id);
      assert.equal((await one.client.auth.signOut({ scope: "local" })).error, null);
      assert.equal(one.client.auth.storage.getItem("velora-auth"), null);
      const gone = await raw(server, "GET", "/auth/v1/user", { token: one.session.access_token });
      assert.equal(gone.status, 403);
      assert.equal(gone.json.error_code, "session_not_found");
      const still = await two.client.auth.getUser();
      assert.equal(still.error, null);
      assert.equal(still.data.user.email, email);
    });

    test("every request needs the publishable key", async () => {
      const missing = await fetch(`${server.url}/auth/v1/otp`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ email: uniqueEmail() }),
      });
      assert.equal(missing.status, 400);
      const wrong = await raw(server, "POST", "/auth/v1/otp", {
        body: { email: uniqueEmail() },
        headers: { apikey: "sb_publishable_wrong" },
      });
      assert.equal(wrong.status, 401);
      assert.equal(wrong.json.error_code, "invalid_api_key");
    });
  });
}
