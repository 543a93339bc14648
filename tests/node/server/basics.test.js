// The server as a process: flags, secrets, CORS, the served application, the outbox page and
// shutdown.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import http from "node:http";
import { mkdtempSync, rmSync, statSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { serverBinary, startServer } from "../../support/server.js";
import { waitForCode } from "../../support/outbox.js";
import { appClient, uniqueEmail } from "./helpers.js";

// A GET with exactly the given headers (fetch adds its own and decodes the body).
function rawGet(url, headers) {
  return new Promise((resolve, reject) => {
    http
      .get(url, { headers }, (res) => {
        let body = "";
        res.on("data", (d) => (body += d));
        res.on("end", () => resolve({ statusCode: res.statusCode, headers: res.headers, body }));
      })
      .on("error", reject);
  });
}

test("--help documents every flag and environment variable", () => {
  const r = spawnSync(serverBinary, ["--help"], { encoding: "utf8" });
  assert.equal(r.status, 0);
  for (const word of [
    "--listen",
    "--data",
    "--database",
    "--ui",
    "--dev-oauth",
    "VELORA_PUBLISHABLE_KEY",
    "VELORA_JWT_SECRET",
    "VELORA_SMTP_URL",
    "VELORA_GOOGLE_CLIENT_ID",
    "VELORA_REDIRECT_URLS",
    "VELORA_MAX_BODY_BYTES",
  ]) {
    assert.ok(r.stdout.includes(word), word);
  }
  const bad = spawnSync(serverBinary, ["--listen", "nowhere"], { encoding: "utf8" });
  assert.equal(bad.status, 2);
  assert.match(bad.stderr, /--listen expects HOST:PORT/);
});

test("secrets are generated once, private, and can come from the environment", async () => {
  const dataDir = mkdtempSync(path.join(tmpdir(), "velora-secrets-"));
  try {
    let server = await startServer({ dataDir, ui: null });
    const key = server.publishableKey;
    await server.stop();
    assert.match(key, /^sb_publishable_[0-9A-Za-z]{22}_[0-9A-Za-z]{8}$/);
    assert.equal(key.length, 46);
    for (const file of ["publishable_key", "jwt_secret", "velora.db"]) {
      assert.equal(statSync(path.join(dataDir, file)).mode & 0o777, 0o600, file);
    }
    const secret = readFileSync(path.join(dataDir, "jwt_secret"), "utf8");
    server = await startServer({ dataDir, ui: null });
    assert.equal(server.publishableKey, key);
    await server.stop();
    assert.equal(readFileSync(path.join(dataDir, "jwt_secret"), "utf8"), secret);
    assert.doesNotMatch(server.stderr(), new RegExp(`${key}|${secret}`));

    const chosen = "sb_publishable_" + "A".repeat(22) + "_BBBBBBBB";
    server = await startServer({ dataDir, ui: null, env: { VELORA_PUBLISHABLE_KEY: chosen } });
    assert.equal(server.publishableKey, chosen);
    const refused = await fetch(`${server.url}/auth/v1/otp`, {
      method: "POST",
      headers: { apikey: key, "Content-Type": "application/json" },
      body: JSON.stringify({ email: uniqueEmail() }),
    });
    assert.equal(refused.status, 401);
    await server.stop();
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test("CORS answers preflights and marks every response for any origin", async () => {
  const server = await startServer({ ui: null });
  try {
    for (const p of [
      "/rest/v1/kv_store?on_conflict=user_id,key",
      "/auth/v1/token?grant_type=refresh_token",
    ]) {
      const res = await fetch(`${server.url}${p}`, {
        method: "OPTIONS",
        headers: {
          Origin: "velora://app",
          "Access-Control-Request-Method": "POST",
          "Access-Control-Request-Headers":
            "apikey, authorization, content-type, prefer, x-client-info",
        },
      });
      assert.equal(res.status, 204);
      assert.equal(res.headers.get("access-control-allow-origin"), "*");
      assert.match(res.headers.get("access-control-allow-methods"), /PATCH/);
      assert.match(res.headers.get("access-control-allow-headers"), /prefer/);
    }
    const plain = await fetch(`${server.url}/rest/v1/kv_store`, {
      headers: { Origin: "http://x" },
    });
    assert.equal(plain.headers.get("access-control-allow-origin"), "*");
  } finally {
    await server.stop();
  }
});

test("the served application carries its security policy; the outbox page shows codes", async () => {
  const server = await startServer();
  try {
    const page = await fetch(`${server.url}/`);
    assert.equal(page.status, 200);
    const csp = page.headers.get("content-security-policy");
    assert.match(csp, /default-src 'self'/);
    assert.match(csp, /connect-src 'self'/);
    assert.match(csp, /object-src 'none'/);
    assert.match(await page.text(), /<title>Velora<\/title>/);
    // Scripts are compressed with the client's cheaper coding, never brotli.
    for (const [offered, coding] of [
      ["gzip, deflate, br", "gzip"],
      ["br;q=1.0, gzip;q=0.8", "gzip"],
      ["br", undefined],
    ]) {
      const answer = await rawGet(`${server.url}/vendor/supabase.js`, {
        "Accept-Encoding": offered,
      });
      assert.equal(answer.statusCode, 200, offered);
      assert.equal(answer.headers["content-encoding"], coding, offered);
    }
    // Files carry a validator: the same version is answered 304 without a body, a changed or
    // unknown one gets the file.
    const first = await rawGet(`${server.url}/main.js`, { "Accept-Encoding": "gzip" });
    const etag = first.headers.etag;
    assert.match(etag, /^W\/"[0-9a-f]+-[0-9a-f]+"$/);
    assert.equal(first.headers["cache-control"], "no-cache");
    for (const [sent, status] of [
      [etag, 304],
      [etag.slice(2), 304],
      [`W/"0-0", ${etag}`, 304],
      ["*", 304],
      ['W/"0-0"', 200],
    ]) {
      const answer = await rawGet(`${server.url}/main.js`, { "If-None-Match": sent });
      assert.equal(answer.statusCode, status, sent);
      assert.equal(answer.body.length > 0, status === 200, sent);
    }

    const email = uniqueEmail();
    const since = Date.now();
    assert.equal((await appClient(server).auth.signInWithOtp({ email })).error, null);
    const code = await waitForCode(server.dataDir, email, { since });
    // The log line may reach the pipe a moment after the mail file is there.
    const logged = new RegExp(`sign-in mail for ${email.replace(".", "\\.")} written to`);
    for (let i = 0; i < 40 && !logged.test(server.stderr()); i++)
      await new Promise((r) => setTimeout(r, 50));
    assert.match(server.stderr(), logged);
    assert.doesNotMatch(server.stderr(), new RegExp(code));
    const mail = await (await fetch(`${server.url}/_dev/mail`)).text();
    assert.ok(mail.includes(email) && mail.includes(code));
  } finally {
    await server.stop();
  }
});

test("the start page points at the tree's version, whose files are cached for good", async () => {
  const ui = mkdtempSync(path.join(tmpdir(), "velora-ui-"));
  writeFileSync(
    path.join(ui, "index.html"),
    "<!doctype html><html><head><title>t</title></head></html>",
  );
  writeFileSync(path.join(ui, "a.js"), "export const a = 1;");
  const server = await startServer({ ui });
  const version = async () => {
    const page = await rawGet(`${server.url}/`, {});
    const named = page.body.match(/<head>\n<base href="b\/([0-9a-f]{16})\/">/);
    assert.ok(named, page.body);
    return named[1];
  };
  const caching = async (at) => {
    const answer = await rawGet(`${server.url}${at}`, {});
    return [answer.statusCode, answer.headers["cache-control"], answer.body];
  };
  try {
    const first = await version();
    assert.equal(await version(), first, "an unchanged tree keeps its version");
    assert.deepEqual(await caching(`/b/${first}/a.js`), [
      200,
      "max-age=31536000, immutable",
      "export const a = 1;",
    ]);
    assert.deepEqual(await caching("/a.js"), [200, "no-cache", "export const a = 1;"]);
    // A changed file gives the tree a new version; the old one's address is asked again each time.
    writeFileSync(path.join(ui, "a.js"), "export const a = 2;");
    const second = await version();
    assert.notEqual(second, first);
    assert.deepEqual(await caching(`/b/${first}/a.js`), [200, "no-cache", "export const a = 2;"]);
    assert.equal((await caching(`/b/${second}/a.js`))[1], "max-age=31536000, immutable");
    for (const at of [`/b/${second}`, "/b/nothex0000000000/a.js"])
      assert.equal((await caching(at))[0], 404, at);
    // A page without a plain <head> is served as it is.
    writeFileSync(path.join(ui, "index.html"), "<p>plain</p>");
    assert.equal((await rawGet(`${server.url}/`, {})).body, "<p>plain</p>");
  } finally {
    await server.stop();
    rmSync(ui, { recursive: true, force: true });
  }
});

// A page of any site open in a browser on this machine, or one that rebinds its own name to
// 127.0.0.1, must not read the sign-in codes or drive the local provider page.
test("the outbox and the local provider page are closed to other sites", async () => {
  const server = await startServer({ ui: null, args: ["--dev-oauth"] });
  try {
    const email = uniqueEmail();
    const since = Date.now();
    assert.equal((await appClient(server).auth.signInWithOtp({ email })).error, null);
    const code = await waitForCode(server.dataDir, email, { since });
    const page = await fetch(`${server.url}/_dev/mail`, {
      headers: { Origin: "https://site.example" },
    });
    assert.equal(page.status, 200);
    assert.equal(page.headers.get("access-control-allow-origin"), null);
    const provider = await fetch(`${server.url}/_dev/oauth/authorize?state=x`, {
      headers: { Origin: "https://site.example" },
    });
    assert.equal(provider.status, 200);
    assert.equal(provider.headers.get("access-control-allow-origin"), null);

    const port = new URL(server.url).port;
    const rebound = async (path, name = "rebound.example") => {
      const { statusCode, body } = await rawGet(`${server.url}${path}`, {
        Host: `${name}:${port}`,
      });
      return { status: statusCode, body };
    };
    const mail = await rebound("/_dev/mail");
    assert.equal((await rebound("/_dev/mail", "127.0.0.1.rebound.example")).status, 404);
    assert.equal(mail.status, 404);
    assert.ok(!mail.body.includes(code));
    assert.equal((await rebound("/_dev/oauth/authorize?state=x")).status, 404);
    for (const host of ["localhost", "127.0.0.1", "[::1]"]) {
      const local = (await rebound("/_dev/mail", host)).status;
      assert.equal(local, 200, host);
    }
  } finally {
    await server.stop();
  }
});

test("SIGTERM and SIGINT stop the server cleanly, even at once after start-up", async () => {
  for (const signal of ["SIGTERM", "SIGINT", "SIGTERM", "SIGINT", "SIGTERM", "SIGINT"]) {
    const dataDir = mkdtempSync(path.join(tmpdir(), "velora-stop-"));
    const child = spawn(serverBinary, ["--listen", "127.0.0.1:0", "--data", dataDir], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    child.stderr.on("data", (d) => (log += d));
    await new Promise((resolve) =>
      child.stderr.on("data", () => log.includes("listening on") && resolve()),
    );
    const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
    child.kill(signal);
    const hung = setTimeout(() => child.kill("SIGKILL"), 10000);
    assert.equal(await exited, 0, `${signal}: ${log}`);
    clearTimeout(hung);
    assert.match(log, /velora-server stopped/);
    rmSync(dataDir, { recursive: true, force: true });
  }
});
