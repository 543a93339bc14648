// A body without a stated length cannot step around the body limit.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { startServer } from "../../support/server.js";
import { signIn } from "./helpers.js";

let server;
before(async () => {
  server = await startServer({ ui: null, env: { VELORA_MAX_BODY_BYTES: String(1 << 20) } });
});
after(async () => {
  await server?.stop();
});

// Opens a connection, writes `head`, then calls `feed(socket)` until it gives false or the
// server answers or closes; resolves with what came back.
function exchange(head, feed) {
  const { port } = new URL(server.url);
  return new Promise((resolve) => {
    const socket = net.connect(Number(port), "127.0.0.1");
    let reply = "";
    let done = false;
    const end = () => {
      if (done) return;
      done = true;
      socket.destroy();
      resolve({ reply });
    };
    socket.on("data", (d) => {
      reply += d;
      end();
    });
    socket.on("error", end);
    socket.on("close", end);
    socket.on("connect", async () => {
      socket.write(head);
      while (!done && (await feed(socket)));
    });
  });
}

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
