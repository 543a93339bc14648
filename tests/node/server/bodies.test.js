// What a request body can cost: nesting bombs are refused before they are built, auth bodies are
// small, and the memory a large body took goes back to the system after it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { startServer } from "../../support/server.js";
import { raw, signIn } from "./helpers.js";

const maxBody = 24 << 20;
const authBodyLimit = 64 << 10;
// Generous bounds for a loaded machine that still tell a body's own size from a tree built of it
// (a 20 MB nesting bomb once took gigabytes).
const peakGrowthBound = 256 << 20;
const settledGrowthBound = 48 << 20;
const settleMs = 15000;

let server;
let session;
before(async () => {
  server = await startServer({ env: { VELORA_MAX_BODY_BYTES: String(maxBody) } });
  ({ session } = await signIn(server));
});
after(async () => {
  await server?.stop();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function rssBytes() {
  const status = readFileSync(`/proc/${server.pid}/status`, "utf8");
  return Number(status.match(/VmRSS:\s+(\d+) kB/)[1]) * 1024;
}

// Resolves with the highest resident size seen while `work` runs.
async function peakRssDuring(work) {
  let peak = rssBytes();
  const sampler = setInterval(() => (peak = Math.max(peak, rssBytes())), 5);
  try {
    await work();
  } finally {
    clearInterval(sampler);
  }
  return Math.max(peak, rssBytes());
}

async function settledRss(bound) {
  const until = Date.now() + settleMs;
  while (rssBytes() > bound && Date.now() < until) await sleep(100);
  return rssBytes();
}

const bodyRoutes = [
  "/auth/v1/otp",
  "/auth/v1/verify",
  "/auth/v1/token?grant_type=refresh_token",
  "/auth/v1/token?grant_type=pkce",
];

function assertAuthError(reply, status, errorCode) {
  assert.equal(reply.status, status, reply.text);
  assert.equal(reply.json.code, status);
  assert.equal(reply.json.error_code, errorCode);
  assert.equal(typeof reply.json.msg, "string");
}

test("a nesting bomb on an auth route gets the auth error for bad JSON", async () => {
  const bombs = [
    "[".repeat(authBodyLimit - 1),
    '{"email":' + "[".repeat(600) + "]".repeat(600) + "}",
    "[".repeat(513) + "]".repeat(513),
  ];
  for (const route of bodyRoutes) {
    for (const body of bombs) {
      assertAuthError(await raw(server, "POST", route, { body }), 400, "bad_json");
    }
  }
});

test("an auth body over 64 KiB gets 413 in the auth shape; one of 64 KiB is read", async () => {
  const padded = (bytes) => {
    const head = '{"email":"nobody@example.com","token":"000000","type":"email","pad":"';
    return head + "x".repeat(bytes - head.length - 2) + '"}';
  };
  for (const route of [...bodyRoutes, "/auth/v1/logout?scope=local"]) {
    const over = await raw(server, "POST", route, {
      body: padded(authBodyLimit + 1),
      token: session.access_token,
    });
    assertAuthError(over, 413, "request_too_large");
  }
  const within = await raw(server, "POST", "/auth/v1/verify", { body: padded(authBodyLimit) });
  assert.notEqual(within.status, 413);
  assert.equal(within.json.error_code, "otp_expired");
  // The session survived the refused sign-out.
  const user = await raw(server, "GET", "/auth/v1/user", { token: session.access_token });
  assert.equal(user.status, 200);
});

test("nesting bombs on REST are refused with memory in proportion to their size", async () => {
  const bomb = "[".repeat(20 << 20);
  const calls = [
    ["POST", "/rest/v1/kv_store"],
    ["PATCH", "/rest/v1/kv_store?key=eq.sections"],
    ["POST", "/rest/v1/shares"],
  ];
  const start = rssBytes();
  const replies = [];
  const peak = await peakRssDuring(async () => {
    const sent = calls.map(([method, path]) =>
      raw(server, method, path, { token: session.access_token, body: bomb }),
    );
    replies.push(...(await Promise.all(sent)));
  });
  for (const reply of replies) {
    assert.equal(reply.status, 400, reply.text);
    assert.equal(reply.json.code, "PGRST102");
    assert.equal(typeof reply.json.message, "string");
    assert.match(reply.json.details, /nesting too deep/);
  }
  assert.ok(peak - start < peakGrowthBound, `peak grew by ${peak - start} bytes`);
  const settled = await settledRss(start + settledGrowthBound);
  assert.ok(settled - start < settledGrowthBound, `stayed ${settled - start} bytes larger`);

  const over = await raw(server, "POST", "/rest/v1/kv_store", {
    token: session.access_token,
    body: "[" + " ".repeat(maxBody) + "]",
  });
  assert.equal(over.status, 413);
  assert.equal(over.json.code, "PGRST413");
  assert.equal(typeof over.json.message, "string");
});
