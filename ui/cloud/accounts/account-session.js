// The backend session of this window's account, for requests made in its name.
import { SESSION_READ_MS } from "../sync/backend.js";
import { withTimeout } from "../sync/with-timeout.js";

/**
 * The client's session entry is shared by every window of the device; when another window has
 * switched it to another account, nothing of this account may be read or written with it.
 * Gives { uid, email, auth } or { error: { message } } with "no-user" or "account-mismatch".
 */
export function createAccountSession({ client, getUid }) {
  return async function accountSession() {
    const uid = getUid();
    if (!uid) return { error: { message: "no-user" } };
    const result = await withTimeout(client.auth.getSession(), SESSION_READ_MS);
    const session = result?.data?.session;
    if (!session?.user?.id || !session.access_token) return { error: { message: "no-user" } };
    if (session.user.id !== uid) return { error: { message: "account-mismatch" } };
    return { uid, email: session.user.email ?? null, auth: `Bearer ${session.access_token}` };
  };
}
