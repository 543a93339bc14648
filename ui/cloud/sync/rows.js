// Rows of the backend table kv_store for this window's account.
import { createAccountSession } from "../accounts/account-session.js";

const failure = (message, status = 0) => ({ error: { message }, status });

/**
 * The upsert body as the backend client would write it for { user_id, key, value, updated_at },
 * in three pieces around the value's JSON text as it stands: a notes value of many megabytes is
 * then serialised once per push, for its hash and its upload together, and the pieces go to the
 * upload worker without first being copied into one text.
 */
export function upsertBodyParts(uid, key, valueText, updatedAt) {
  const field = JSON.stringify;
  return [
    `{"user_id":${field(uid)},"key":${field(key)},"value":`,
    valueText,
    `,"updated_at":${field(updatedAt)}}`,
  ];
}

/** Sends `{ method, headers, bodyParts }` with a plain `fetch`, the pieces joined. */
export const sendWithFetch =
  (fetch) =>
  (url, { bodyParts, ...init }) =>
    fetch(url, { ...init, body: bodyParts.join("") });

async function errorOf(response) {
  const text = await response.text().catch(() => "");
  try {
    const parsed = JSON.parse(text);
    if (parsed && typeof parsed.message === "string") return parsed;
  } catch {
    // not a JSON error record
  }
  return { message: text || response.statusText || `HTTP ${response.status}` };
}

/**
 * Every request carries the access token of a session whose user is this window's account.
 * The client's session entry is shared by every window of the device; when another window has
 * switched it to another account, a row of this account must not be read or written with it.
 * `config` gives the backend's address and publishable key for the upsert, which goes out through
 * `send(url, { method, headers, bodyParts })` (see `sendWithFetch`).
 */
export function createRows({
  client,
  getUid,
  config,
  send = sendWithFetch((...args) => globalThis.fetch(...args)),
}) {
  const upsertUrl = `${config.supabaseUrl.replace(/\/+$/, "")}/rest/v1/kv_store?on_conflict=${encodeURIComponent("user_id,key")}`;

  const accountSession = createAccountSession({ client, getUid });

  return {
    /**
     * What a request of this window's account carries, for requests made elsewhere (the
     * persistence worker): { url, apikey, authorization, uid }, or { error } without such a session.
     */
    async auth() {
      const s = await accountSession();
      if (s.error) return s;
      return {
        url: config.supabaseUrl,
        apikey: config.supabaseKey,
        authorization: s.auth,
        uid: s.uid,
      };
    },
    /** { row } with `value` and `updated_at`, { row: null } when there is none, or { error }. */
    async read(key) {
      const s = await accountSession();
      if (s.error) return s;
      try {
        const { data, error, status } = await client
          .from("kv_store")
          .select("value, updated_at")
          .eq("user_id", s.uid)
          .eq("key", key)
          .limit(1)
          .setHeader("Authorization", s.auth)
          // A failed read falls back to the device copy at once; the flush triggers retry.
          .retry(false)
          .maybeSingle();
        return error ? { error, status } : { row: data ?? null };
      } catch (e) {
        return failure(e?.message ?? String(e));
      }
    },
    /**
     * `valueText` is the value's compact JSON text (undefined when it has none). { ok: true } or
     * { error, status }; the status tells a value refused as too large (413).
     */
    async upsert(key, valueText, updatedAt) {
      if (valueText === undefined) return failure("value-not-serialisable");
      const s = await accountSession();
      if (s.error) return s;
      try {
        const response = await send(upsertUrl, {
          method: "POST",
          headers: {
            apikey: config.supabaseKey,
            Authorization: s.auth,
            "Content-Type": "application/json",
            Prefer: "resolution=merge-duplicates",
          },
          bodyParts: upsertBodyParts(s.uid, key, valueText, updatedAt),
        });
        if (response.ok) return { ok: true };
        return { error: await errorOf(response), status: response.status };
      } catch (e) {
        return failure(e?.message ?? String(e));
      }
    },
  };
}
