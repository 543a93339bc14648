// Rows of the backend table kv_store for this window's account.
import { SESSION_READ_MS } from "./backend.js";
import { withTimeout } from "./with-timeout.js";

const failure = (message, status = 0) => ({ error: { message }, status });

/**
 * Every request carries the access token of a session whose user is this window's account.
 * The client's session entry is shared by every window of the device; when another window has
 * switched it to another account, a row of this account must not be read or written with it.
 */
export function createRows({ client, getUid }) {
  async function accountSession() {
    const uid = getUid();
    if (!uid) return failure("no-user");
    const result = await withTimeout(client.auth.getSession(), SESSION_READ_MS);
    const session = result?.data?.session;
    if (!session?.user?.id || !session.access_token) return failure("no-user");
    if (session.user.id !== uid) return failure("account-mismatch");
    return { uid, auth: `Bearer ${session.access_token}` };
  }

  return {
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
    /** { ok: true } or { error, status }; the status tells a value refused as too large (413). */
    async upsert(key, value, updatedAt) {
      const s = await accountSession();
      if (s.error) return s;
      try {
        const { error, status } = await client
          .from("kv_store")
          .upsert({ user_id: s.uid, key, value, updated_at: updatedAt }, { onConflict: "user_id,key" })
          .setHeader("Authorization", s.auth);
        return error ? { error, status } : { ok: true };
      } catch (e) {
        return failure(e?.message ?? String(e));
      }
    },
  };
}
