// Reads the sign-in mails a velora-server without SMTP writes to DATA/outbox/.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";

// "20240501T123456.789012Z-000003.eml" -> milliseconds since the epoch.
function sentAt(fileName) {
  const m = fileName.match(/^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})\.(\d{3})\d*Z/);
  if (!m) return NaN;
  const [, y, mo, d, h, mi, s, ms] = m.map(Number);
  return Date.UTC(y, mo - 1, d, h, mi, s, ms);
}

/**
 * Every mail in the outbox, oldest first: { file, sentAt, to, subject, body }.
 * The subject is decoded; the body is the text after the header block.
 */
export function readOutbox(dataDir) {
  const dir = path.join(dataDir, "outbox");
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((f) => f.endsWith(".eml"))
    .sort()
    .map((file) => {
      const text = readFileSync(path.join(dir, file), "utf8");
      const split = text.indexOf("\r\n\r\n");
      const headers = {};
      for (const line of text.slice(0, split).split("\r\n")) {
        const colon = line.indexOf(":");
        if (colon > 0) headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      const encoded = (headers.subject ?? "").match(/^=\?UTF-8\?B\?(.*)\?=$/i);
      return {
        file,
        sentAt: sentAt(file),
        to: headers.to ?? "",
        subject: encoded ? Buffer.from(encoded[1], "base64").toString("utf8") : headers.subject,
        body: text.slice(split + 4).replace(/\r\n/g, "\n"),
      };
    });
}

/**
 * Resolves with the six-digit sign-in code of the newest mail to `email` (compared in lower
 * case) sent at or after `since` (milliseconds; default: any time). Waits up to `timeout` ms.
 */
export async function waitForCode(dataDir, email, { since = 0, timeout = 5000 } = {}) {
  const address = email.trim().toLowerCase();
  const deadline = Date.now() + timeout;
  for (;;) {
    const mail = readOutbox(dataDir)
      .reverse()
      .find((m) => m.to.toLowerCase() === address && m.sentAt >= since);
    const code = mail?.body.match(/\b(\d{6})\b/)?.[1];
    if (code) return code;
    if (Date.now() > deadline) throw new Error(`no sign-in code for ${address} in ${dataDir}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
