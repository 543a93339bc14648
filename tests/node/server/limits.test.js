// What one client can cost the server: every hostile request below is refused or cut off within
// its limit, and while many such connections are held a normal request is still answered.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import net from "node:net";
import { readFileSync } from "node:fs";
import { startServer } from "../../support/server.js";
import { raw, signIn } from "./helpers.js";

// Deadlines short enough for the test; the defaults are in server/README.md.
const deadlineMs = 1500;
const perAddress = 128;
const mailsPerClient = 40;
// Generous bounds for a loaded two-core machine: they tell "bounded" from "held forever".
const answerBoundMs = 3000;
const rssBoundBytes = 200 << 20;

let server;
before(async () => {
  server = await startServer({
    env: {
      VELORA_MAX_BODY_BYTES: String(32 << 20),
      VELORA_HEAD_DEADLINE_MS: String(deadlineMs),
      VELORA_BODY_DEADLINE_MS: String(deadlineMs),
      VELORA_IDLE_TIMEOUT_MS: String(deadlineMs),
      VELORA_MAX_CONNECTIONS_PER_ADDRESS: String(perAddress),
      VELORA_MAX_ROWS_PER_REQUEST: "1000",
      VELORA_MAILS_PER_CLIENT_HOUR: String(mailsPerClient),
    },
  });
});
after(async () => {
  await server?.stop();
});

const port = () => Number(new URL(server.url).port);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function rssBytes() {
  const status = readFileSync(`/proc/${server.pid}/status`, "utf8");
  return Number(status.match(/VmRSS:\s+(\d+) kB/)[1]) * 1024;
}

// Opens a connection (from `localAddress`, another loopback address, when given), writes
// `head`, then calls `feed(socket)` until it gives false or the server answers or closes;
// resolves with what came back, whether the server closed, and after how long.
function exchange(head, feed = async () => false, { localAddress, giveUpMs = 15000 } = {}) {
  return new Promise((resolve) => {
    const started = Date.now();
    const socket = net.connect({ port: port(), host: "127.0.0.1", localAddress });
    let reply = "";
    let done = false;
    const end = (closed) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      socket.destroy();
      resolve({ reply, closed, ms: Date.now() - started });
    };
    const timer = setTimeout(() => end(false), giveUpMs);
    socket.on("data", (d) => {
      reply += d;
      if (reply.includes("\r\n\r\n")) end(false);
    });
    socket.on("error", () => end(true));
    socket.on("close", () => end(true));
    socket.on("connect", async () => {
      socket.write(head);
      while (!done && (await feed(socket)));
    });
  });
}

// A connection opened and held without a word; resolves once connected.
function hold(localAddress) {
  return new Promise((resolve) => {
    const socket = net.connect({ port: port(), host: "127.0.0.1", localAddress });
    socket.on("connect", () => resolve(socket));
    socket.on("error", () => resolve(socket));
  });
}

async function normalRequestMs() {
  const started = Date.now();
  const res = await fetch(`${server.url}/rest/v1/kv_store`, {
    headers: { apikey: server.publishableKey },
  });
  await res.arrayBuffer();
  assert.equal(res.status, 401);
  return Date.now() - started;
}

test("hostile requests are refused or cut off within their limits", async () => {
  const post = (extra) => `POST /rest/v1/kv_store HTTP/1.1\r\nHost: x\r\n${extra}`;
  const probes = [
    {
      name: "header lines sent without end",
      head: "GET / HTTP/1.1\r\nHost: x\r\n",
      feed: async (s) => (s.write("X-Filler: " + "y".repeat(100) + "\r\n"), await sleep(1), true),
      expect: /^HTTP\/1\.1 431 /,
    },
    {
      name: "more header lines than allowed",
      head: "GET / HTTP/1.1\r\nHost: x\r\n" + "A: b\r\n".repeat(150) + "\r\n",
      expect: /^HTTP\/1\.1 431 /,
    },
    {
      name: "one header byte a second",
      head: "GET / HTTP/1.1\r\n",
      feed: async (s) => (s.write("X"), await sleep(1000), true),
      closed: true,
    },
    { name: "a connection that never sends", head: "", closed: true },
    {
      name: "a stated length of a terabyte with no body",
      head: post("Content-Type: application/json\r\nContent-Length: 1000000000000\r\n\r\n"),
      expect: /^HTTP\/1\.1 413 [\s\S]*PGRST413/,
      withinMs: deadlineMs,
    },
    {
      name: "a body that stops half way",
      head: post("Content-Type: application/json\r\nContent-Length: 100\r\n\r\n[{}"),
      closed: true,
    },
    {
      name: "an absolute path after the root",
      head: "GET //etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
      expect: /^HTTP\/1\.1 404 /,
    },
    {
      name: "a path out of the tree",
      head: "GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
      expect: /^HTTP\/1\.1 404 /,
    },
    {
      name: "NUL in a static path",
      head: "GET /index.html%00.txt HTTP/1.1\r\nHost: x\r\n\r\n",
      expect: /^HTTP\/1\.1 400 /,
    },
    {
      name: "a control character in a path",
      head: "GET /index%0a.html HTTP/1.1\r\nHost: x\r\n\r\n",
      expect: /^HTTP\/1\.1 400 /,
    },
    {
      name: "not HTTP",
      head: "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n",
      expect: /^HTTP\/1\.1 400 /,
    },
  ];
  for (const probe of probes) {
    const { reply, closed, ms } = await exchange(probe.head, probe.feed);
    if (probe.expect) assert.match(reply, probe.expect, probe.name);
    if (probe.closed) {
      assert.equal(reply, "", probe.name);
      assert.ok(closed, `${probe.name}: still open after ${ms} ms`);
    }
    assert.ok(ms < (probe.withinMs ?? deadlineMs) + answerBoundMs, `${probe.name}: ${ms} ms`);
  }
  assert.ok(rssBytes() < rssBoundBytes, `${rssBytes()} bytes`);
});

test("a kept-alive connection closes after the idle timeout", async () => {
  const socket = await hold();
  let reply = "";
  socket.on("data", (d) => (reply += d));
  socket.write("GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
  const boundMs = deadlineMs + answerBoundMs;
  const closedAfter = await new Promise((resolve) => {
    const started = Date.now();
    socket.on("close", () => resolve(Date.now() - started));
    setTimeout(() => resolve(Infinity), boundMs);
  });
  socket.destroy();
  assert.match(reply, /^HTTP\/1\.1 200 [\s\S]*Keep-Alive: timeout=1/i);
  assert.ok(closedAfter < boundMs, `closed after ${closedAfter} ms`);
});

test("one address holds at most its share of connections; the next is answered 429", async () => {
  const held = await Promise.all(Array.from({ length: perAddress }, () => hold("127.0.0.7")));
  try {
    const { reply } = await exchange("GET / HTTP/1.1\r\nHost: x\r\n\r\n", undefined, {
      localAddress: "127.0.0.7",
    });
    assert.match(reply, /^HTTP\/1\.1 429 /);
    assert.ok((await normalRequestMs()) < answerBoundMs);
  } finally {
    for (const s of held) s.destroy();
  }
});

test("500 idle and 130 slow connections leave a normal request answered and memory bounded", async () => {
  const idle = [];
  for (let i = 0; i < 500; i++) idle.push(hold(`127.0.1.${1 + (i % 4)}`));
  const slowDone = [];
  for (let i = 0; i < 130; i++) {
    const localAddress = `127.0.2.${1 + (i % 2)}`;
    slowDone.push(
      exchange("GET / HTTP/1.1\r\n", async (s) => (s.write("X"), await sleep(1000), true), {
        localAddress,
      }),
    );
  }
  const sockets = await Promise.all(idle);
  try {
    await sleep(300);
    for (let i = 0; i < 5; i++) {
      const ms = await normalRequestMs();
      assert.ok(ms < answerBoundMs, `normal request took ${ms} ms`);
    }
    assert.ok(rssBytes() < rssBoundBytes, `${rssBytes()} bytes`);
    // Every slow connection is cut at the head deadline.
    for (const { reply, closed } of await Promise.all(slowDone)) {
      assert.equal(reply, "");
      assert.ok(closed);
    }
  } finally {
    for (const s of sockets) s.destroy();
  }
});

test("a bulk body costs memory in proportion to its size; more rows than allowed get 413", async () => {
  const { user, session } = await signIn(server);
  const post = (body) =>
    raw(server, "POST", "/rest/v1/kv_store", { token: session.access_token, body });
  const empties = "[" + "{},".repeat((16 << 20) / 3 - 1) + "{}]";
  const flood = await post(empties);
  assert.equal(flood.status, 413);
  const error = flood.json;
  assert.equal(error.code, "PGRST413");
  assert.match(error.details, /At most 1000 rows/);
  assert.ok(rssBytes() < rssBoundBytes, `${rssBytes()} bytes`);

  const rows = (n) =>
    JSON.stringify(
      Array.from({ length: n }, (_, i) => ({ user_id: user.id, key: `k${i}`, value: i })),
    );
  assert.equal((await post(rows(1001))).status, 413);
  assert.equal((await post(rows(1000))).status, 201);
});

test("sign-in mails per client address are limited; a header cannot name another client", async () => {
  // From a loopback address of its own, so that the other tests' sign-ins keep their hour.
  const otp = (email, headers = {}) =>
    new Promise((resolve, reject) => {
      const req = http.request(
        `${server.url}/auth/v1/otp`,
        {
          method: "POST",
          localAddress: "127.0.0.5",
          headers: {
            apikey: server.publishableKey,
            "Content-Type": "application/json",
            ...headers,
          },
        },
        (res) => {
          let text = "";
          res.on("data", (d) => (text += d));
          res.on("end", () => resolve({ status: res.statusCode, json: () => JSON.parse(text) }));
        },
      );
      req.on("error", reject);
      req.end(JSON.stringify({ email, create_user: true }));
    });
  let sent = 0;
  let refused = 0;
  for (let i = 0; i < mailsPerClient + 5; i++) {
    // A header naming another client counts for nothing from a peer that is not a trusted proxy.
    const res = await otp(`flood${i}@example.com`, { "X-Real-IP": `198.51.100.${i}` });
    const body = res.json();
    if (res.status === 200) sent++;
    else {
      assert.equal(res.status, 429);
      assert.equal(body.error_code, "over_request_rate_limit");
      refused++;
    }
  }
  assert.ok(sent <= mailsPerClient && refused >= 5, `${sent} sent, ${refused} refused`);
});

test("shares to one receiver are limited while they wait", async () => {
  const { session } = await signIn(server);
  const share = (n) =>
    raw(server, "POST", "/rest/v1/shares", {
      token: session.access_token,
      body: Array.from({ length: n }, () => ({
        receiver_email: "inbox@example.com",
        content_type: "note",
        content_data: {},
      })),
    });
  const flood = await share(51);
  assert.equal(flood.status, 429);
  assert.equal(flood.json.code, "54000");
  assert.equal((await share(50)).status, 201);
  assert.equal((await share(1)).status, 429);
});

test("a chunked body cannot carry more than the body limit", async () => {
  const { user, session } = await signIn(server);
  const body = JSON.stringify({ user_id: user.id, key: "big", value: "x".repeat(2 << 20) });
  const head =
    "POST /rest/v1/kv_store HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
    `apikey: ${server.publishableKey}\r\nAuthorization: Bearer ${session.access_token}\r\n` +
    "Transfer-Encoding: chunked\r\n\r\n";
  let offset = 0;
  const { reply } = await exchange(head, async (socket) => {
    if (offset >= body.length) {
      socket.write("0\r\n\r\n");
      return false;
    }
    const piece = body.slice(offset, offset + 65536);
    offset += piece.length;
    if (!socket.write(`${piece.length.toString(16)}\r\n${piece}\r\n`)) {
      await new Promise((r) => socket.once("drain", r));
    }
    return true;
  });
  assert.match(reply, /^HTTP\/1\.1 4\d\d /);
  const { data } = await signIn(server, session.user.email).then(({ client }) =>
    client.from("kv_store").select("key").eq("key", "big"),
  );
  assert.deepEqual(data, []);
});
