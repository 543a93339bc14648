// Mail through SMTP: Python's standard debugging SMTP server receives the sign-in mail.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createConnection, createServer } from "node:net";
import { existsSync } from "node:fs";
import path from "node:path";
import { startServer } from "../../support/server.js";
import { appClient, uniqueEmail } from "./helpers.js";

async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

async function waitForListener(port) {
  for (let i = 0; i < 200; i++) {
    const open = await new Promise((resolve) => {
      const socket = createConnection({ port, host: "127.0.0.1" });
      socket.once("connect", () => socket.end(() => resolve(true)));
      socket.once("error", () => resolve(false));
    });
    if (open) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`nothing listens on ${port}`);
}

test("with SMTP configured the code is mailed, not put in the outbox", async () => {
  const port = await freePort();
  const smtp = spawn(
    "python3",
    ["-W", "ignore", "-m", "smtpd", "-n", "-c", "DebuggingServer", `127.0.0.1:${port}`],
    // Unbuffered, or the received mail stays in Python's buffer while stdout is a pipe.
    { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, PYTHONUNBUFFERED: "1" } },
  );
  let received = "";
  smtp.stdout.setEncoding("utf8");
  smtp.stdout.on("data", (d) => (received += d));
  await waitForListener(port);
  const server = await startServer({
    ui: null,
    env: {
      VELORA_SMTP_URL: `smtp://127.0.0.1:${port}`,
      VELORA_SMTP_FROM: "Velora <login@example.com>",
    },
  });
  try {
    const email = uniqueEmail();
    const client = appClient(server);
    assert.equal((await client.auth.signInWithOtp({ email })).error, null);
    for (let i = 0; i < 100 && !received.includes(`To: ${email}`); i++)
      await new Promise((r) => setTimeout(r, 50));
    assert.match(received, new RegExp(`To: ${email.replace(/\./g, "\\.")}`));
    assert.match(received, /From: Velora <login@example\.com>/);
    const code = received.match(/\b(\d{6})\b/)[1];
    const { data, error } = await client.auth.verifyOtp({ email, token: code, type: "email" });
    assert.equal(error, null);
    assert.equal(data.session.user.email, email);
    assert.equal(existsSync(path.join(server.dataDir, "outbox")), false);
    assert.equal((await fetch(`${server.url}/_dev/mail`)).status, 404);
  } finally {
    await server.stop();
    smtp.kill();
  }
});
