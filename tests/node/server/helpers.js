// Shared set-up of the server tests: both storage engines, the official client configured as the
// application configures it, and signing in through the outbox.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { createClient } from "@supabase/supabase-js";
import { startServer } from "../../support/server.js";
import { waitForCode } from "../../support/outbox.js";

// The client builds a realtime transport even when no channel is used; node 20 has no WebSocket.
class NoWebSocket {
  constructor() {
    throw new Error("realtime is not used by the application");
  }
}

function pgTool(tool, url, name) {
  const u = new URL(url);
  execFileSync(
    tool,
    ["-h", u.hostname, "-p", u.port || "5432", "-U", decodeURIComponent(u.username), name],
    {
      env: { ...process.env, PGPASSWORD: decodeURIComponent(u.password) },
      stdio: "ignore",
    },
  );
}

// A fresh PostgreSQL database in the cluster of tests/run-all.sh: { url, drop() }.
export function freshDatabase() {
  const base = process.env.VELORA_TEST_DATABASE_URL;
  if (!base)
    throw new Error("VELORA_TEST_DATABASE_URL is not set: run the suites with tests/run-all.sh");
  const name = `velora_${randomBytes(6).toString("hex")}`;
  pgTool("createdb", base, name);
  const url = new URL(base);
  url.pathname = `/${name}`;
  return { url: url.toString(), drop: () => pgTool("dropdb", base, name) };
}

// A server on a fresh PostgreSQL database.
async function startOnPostgres(options = {}) {
  const database = freshDatabase();
  const server = await startServer({
    ...options,
    env: { ...options.env, VELORA_DATABASE_URL: database.url },
  });
  const stop = server.stop;
  return {
    ...server,
    async stop() {
      await stop();
      database.drop();
    },
  };
}

export const engines = [
  { name: "SQLite", start: (options) => startServer(options) },
  { name: "PostgreSQL", start: startOnPostgres },
];

export function uniqueEmail(who = "user") {
  return `${who}.${randomBytes(4).toString("hex")}@example.com`;
}

export function memoryStorage() {
  const items = new Map();
  return {
    items,
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, v),
    removeItem: (k) => items.delete(k),
  };
}

// The official client with the application's options (storage key, persisted sessions).
export function appClient(server, { flowType = "pkce", storage = memoryStorage() } = {}) {
  return createClient(server.url, server.publishableKey, {
    realtime: { transport: globalThis.WebSocket ?? NoWebSocket },
    auth: {
      storageKey: "velora-auth",
      storage,
      persistSession: true,
      autoRefreshToken: false,
      detectSessionInUrl: false,
      flowType,
    },
  });
}

// Signs in by e-mail code read from the outbox; gives the client and its session.
export async function signIn(server, email = uniqueEmail()) {
  const client = appClient(server);
  const since = Date.now();
  const sent = await client.auth.signInWithOtp({ email, options: { shouldCreateUser: true } });
  if (sent.error) throw sent.error;
  const token = await waitForCode(server.dataDir, email, { since });
  const { data, error } = await client.auth.verifyOtp({ email, token, type: "email" });
  if (error) throw error;
  return { client, session: data.session, user: data.session.user, email };
}

// A raw call with the publishable key and, when given, a bearer token.
export async function raw(server, method, path, { token, body, headers = {} } = {}) {
  const res = await fetch(`${server.url}${path}`, {
    method,
    headers: {
      apikey: server.publishableKey,
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
      ...(body !== undefined ? { "Content-Type": "application/json" } : {}),
      ...headers,
    },
    body: body === undefined ? undefined : typeof body === "string" ? body : JSON.stringify(body),
    redirect: "manual",
  });
  const text = await res.text();
  let json;
  try {
    json = text ? JSON.parse(text) : undefined;
  } catch {
    json = undefined;
  }
  return { status: res.status, headers: res.headers, text, json };
}

// The hidden fields of the local provider page at `page`: the state and the one-time form token.
export async function devProviderForm(server, page) {
  const html = await (await fetch(page)).text();
  const field = (name) =>
    html.match(new RegExp(`name="${name}" value="([^"]*)"`))[1].replace(/&amp;/g, "&");
  return { state: field("state"), form_token: field("form_token") };
}

// Posts the local provider page's form as the browser does from the page itself.
export function postDevProvider(server, fields, { origin = new URL(server.url).origin } = {}) {
  return fetch(new URL("/_dev/oauth/authorize", server.url), {
    method: "POST",
    headers: origin ? { Origin: origin } : {},
    body: new URLSearchParams(fields),
    redirect: "manual",
  });
}

// Walks a browser through the local provider page (`--dev-oauth`) from the provider address
// the client gave; resolves with the address the browser ends at (the app's redirect_to).
export async function passDevProvider(server, providerUrl, email) {
  const authorize = await fetch(providerUrl, { redirect: "manual" });
  if (authorize.status !== 302)
    throw new Error(`authorize answered ${authorize.status}: ${await authorize.text()}`);
  const page = authorize.headers.get("location");
  const form = await devProviderForm(server, page);
  const approved = await postDevProvider(server, { email, ...form });
  if (approved.status !== 303) throw new Error(`provider page answered ${approved.status}`);
  const callback = await fetch(approved.headers.get("location"), { redirect: "manual" });
  if (callback.status !== 302)
    throw new Error(`callback answered ${callback.status}: ${await callback.text()}`);
  return callback.headers.get("location");
}

// Google sign-in through the local provider page, as the app does it in a browser (PKCE) or
// on the desktop (implicit flow, tokens in the fragment handed to setSession).
export async function signInWithGoogle(server, email, { flowType = "pkce", redirectTo } = {}) {
  const client = appClient(server, { flowType });
  const { data, error } = await client.auth.signInWithOAuth({
    provider: "google",
    options: {
      redirectTo: redirectTo ?? `${server.url}/`,
      skipBrowserRedirect: true,
      queryParams: { prompt: "select_account" },
    },
  });
  if (error) throw error;
  const landed = new URL(await passDevProvider(server, data.url, email));
  let result;
  if (flowType === "pkce") {
    result = await client.auth.exchangeCodeForSession(landed.searchParams.get("code"));
  } else {
    const params = new URLSearchParams(landed.hash.slice(1));
    result = await client.auth.setSession({
      access_token: params.get("access_token"),
      refresh_token: params.get("refresh_token") ?? "",
    });
  }
  if (result.error) throw result.error;
  return { client, session: result.data.session, landed };
}
