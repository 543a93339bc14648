// Google sign-in through the local provider page (`--dev-oauth`): PKCE in a browser, the
// implicit flow of the desktop host, and the redirect allow-list.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer } from "../../support/server.js";
import {
  appClient,
  devProviderForm,
  engines,
  passDevProvider,
  postDevProvider,
  signIn,
  signInWithGoogle,
  uniqueEmail,
} from "./helpers.js";

for (const engine of engines) {
  describe(`Google sign-in on ${engine.name}`, () => {
    let server;
    before(async () => {
      server = await engine.start({
        args: ["--dev-oauth"],
        env: { VELORA_REDIRECT_URLS: "velora://auth/*, https://app.example.com/**" },
      });
    });
    after(async () => {
      await server?.stop();
    });

    test("PKCE: the code from the redirect is exchanged with the verifier", async () => {
      const email = uniqueEmail("Grace");
      const { session, landed } = await signInWithGoogle(server, email.toUpperCase(), {
        redirectTo: "https://app.example.com/app/",
      });
      assert.equal(landed.origin + landed.pathname, "https://app.example.com/app/");
      assert.equal(landed.hash, "");
      assert.equal(session.user.email, email.toLowerCase());
      assert.equal(session.user.app_metadata.provider, "google");
      assert.equal(session.user.user_metadata.email_verified, true);
      // The same person by code is the same account.
      const byCode = await signIn(server, email.toLowerCase());
      assert.equal(byCode.user.id, session.user.id);
      assert.deepEqual(byCode.user.app_metadata.providers, ["google", "email"]);
    });

    test("the provider page takes its form only from itself, with a token good once", async () => {
      const page = `${server.url}/_dev/oauth/authorize?state=s1`;
      const email = uniqueEmail();
      const cases = [
        [
          "a foreign Origin",
          await devProviderForm(server, page),
          { origin: "https://evil.example" },
          403,
        ],
        ["no form token", { state: "s1" }, {}, 400],
        [
          "a token of another state",
          { ...(await devProviderForm(server, page)), state: "s2" },
          {},
          400,
        ],
      ];
      for (const [name, form, options, status] of cases) {
        const res = await postDevProvider(server, { email, ...form }, options);
        assert.equal(res.status, status, name);
        assert.equal(res.headers.get("location"), null, name);
      }
      const form = await devProviderForm(server, page);
      assert.equal((await postDevProvider(server, { email, ...form })).status, 303);
      assert.equal((await postDevProvider(server, { email, ...form })).status, 400, "used twice");
    });

    test("PKCE: a code is good once and only with its verifier", async () => {
      const client = appClient(server);
      const { data } = await client.auth.signInWithOAuth({
        provider: "google",
        options: { redirectTo: `${server.url}/`, skipBrowserRedirect: true },
      });
      const code = new URL(await passDevProvider(server, data.url, uniqueEmail())).searchParams.get(
        "code",
      );
      const stranger = appClient(server);
      // A client that never started this sign-in has another verifier.
      await stranger.auth.signInWithOAuth({
        provider: "google",
        options: { skipBrowserRedirect: true },
      });
      const stolen = await stranger.auth.exchangeCodeForSession(code);
      assert.equal(stolen.error.code, "bad_code_verifier");
      const again = await client.auth.exchangeCodeForSession(code);
      assert.equal(again.error.code, "flow_state_not_found");
    });

    test("implicit flow: tokens in the fragment become the session", async () => {
      const email = uniqueEmail();
      const { session, landed } = await signInWithGoogle(server, email, {
        flowType: "implicit",
        redirectTo: "velora://auth/callback",
      });
      assert.equal(landed.protocol, "velora:");
      const params = new URLSearchParams(landed.hash.slice(1));
      assert.equal(params.get("token_type"), "bearer");
      assert.equal(params.get("expires_in"), "3600");
      assert.equal(session.user.email, email);
      const refreshed = await signInWithGoogleRefresh(session, server);
      assert.equal(refreshed.status, 200);
    });

    test("a redirect outside the allow-list lands on the server's own page", async () => {
      const { landed } = await signInWithGoogle(server, uniqueEmail(), {
        redirectTo: "https://evil.example.net/steal",
      });
      assert.equal(landed.origin, server.url);
      assert.equal(landed.pathname, "/");
      assert.ok(landed.searchParams.get("code"));
    });
  });
}

describe("Google sign-in without a provider", () => {
  let server;
  before(async () => {
    server = await startServer();
  });
  after(async () => {
    await server?.stop();
  });

  test("is refused, and the local provider page does not exist", async () => {
    const res = await fetch(`${server.url}/auth/v1/authorize?provider=google`, {
      redirect: "manual",
    });
    assert.equal(res.status, 400);
    assert.match((await res.json()).msg, /provider is not enabled/);
    assert.equal((await fetch(`${server.url}/_dev/oauth/authorize?state=x`)).status, 404);
  });
});

async function signInWithGoogleRefresh(session, server) {
  return fetch(`${server.url}/auth/v1/token?grant_type=refresh_token`, {
    method: "POST",
    headers: { apikey: server.publishableKey, "Content-Type": "application/json" },
    body: JSON.stringify({ refresh_token: session.refresh_token }),
  });
}
