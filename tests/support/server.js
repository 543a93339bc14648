// Starts a real velora-server for a test on a free port with a fresh data folder.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const serverBinary = path.join(repoRoot, "build/bin/velora-server");
export const uiDir = path.join(repoRoot, "build/ui");

/**
 * Starts the server and resolves once it listens.
 * Returns { url, pid, dataDir, publishableKey, stderr(), stop() }.
 */
export async function startServer({ args = [], env = {}, ui = uiDir, dataDir } = {}) {
  const data = dataDir ?? mkdtempSync(path.join(tmpdir(), "velora-test-"));
  const argv = ["--listen", "127.0.0.1:0", "--data", data, ...(ui ? ["--ui", ui] : []), ...args];
  const child = spawn(serverBinary, argv, {
    env: { ...process.env, ...env },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`server did not start:\n${log}`)), 10000);
    child.stderr.setEncoding("utf8");
    child.stderr.on("data", (chunk) => {
      log += chunk;
      const m = log.match(/listening on (http:\/\/\S+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`server exited with ${code}:\n${log}`));
    });
  });
  const keyFile = path.join(data, "publishable_key");
  const publishableKey = existsSync(keyFile) ? readFileSync(keyFile, "utf8").trim() : "";
  return {
    url,
    pid: child.pid,
    dataDir: data,
    publishableKey,
    stderr: () => log,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await exited;
      }
      if (!dataDir) rmSync(data, { recursive: true, force: true });
    },
  };
}
