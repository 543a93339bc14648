// Signs in many benchmark accounts by e-mail code (read from the outbox) and writes one line per
// account to a file: ACCESS_TOKEN USER_ID.
//   node accounts.mjs URL PUBLISHABLE_KEY DATA_DIR COUNT OUT_FILE
import { writeFileSync } from "node:fs";
import { waitForCode } from "../../tests/support/outbox.js";

const [url, key, dataDir, countText, outFile] = process.argv.slice(2);
const count = Number(countText);
const headers = { apikey: key, "Content-Type": "application/json" };
const post = async (path, body) => {
  const res = await fetch(`${url}/auth/v1${path}`, {
    method: "POST",
    headers,
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${path}: ${res.status} ${await res.text()}`);
  return res.json();
};

async function signIn(i) {
  const email = `writer.${i}.${Date.now()}@example.com`;
  const since = Date.now();
  await post("/otp", { email, create_user: true });
  const token = await waitForCode(dataDir, email, { since });
  const session = await post("/verify", { email, token, type: "email" });
  return `${session.access_token} ${session.user.id}`;
}

const lines = [];
for (let start = 0; start < count; start += 16) {
  const batch = Array.from({ length: Math.min(16, count - start) }, (_, k) => signIn(start + k));
  lines.push(...(await Promise.all(batch)));
}
writeFileSync(outFile, lines.join("\n") + "\n");
