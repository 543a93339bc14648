// Reading the backend client's session records. Tokens are stored as the client wrote them and
// are never shown, logged or sent anywhere by the vault.

/** The session object of a record given as JSON text or as an object; null when unreadable. */
export function parseSession(record) {
  if (record && typeof record === "object") return record;
  if (typeof record !== "string" || record === "") return null;
  try {
    const parsed = JSON.parse(record);
    return parsed && typeof parsed === "object" ? parsed : null;
  } catch {
    return null;
  }
}

const nonEmpty = (v) => typeof v === "string" && v !== "";

/** A session with an access token and a user that has an id. */
export function isValidSession(record) {
  const s = parseSession(record);
  return (
    !!s && nonEmpty(s.access_token) && !!s.user && typeof s.user === "object" && nonEmpty(s.user.id)
  );
}

/** The user id of a valid session record, else null. */
export const sessionUid = (record) =>
  isValidSession(record) ? parseSession(record).user.id : null;

export const sessionText = (record) =>
  typeof record === "string" ? record : JSON.stringify(record);

/** The account summary of a session: { uid, email, name, avatarUrl, provider }. */
export function sessionMeta(record) {
  const user = parseSession(record)?.user ?? {};
  const md = user.user_metadata ?? {};
  const email = nonEmpty(user.email) ? user.email : "";
  const name = [md.full_name, md.name].find(nonEmpty) ?? (email ? email.split("@")[0] : "");
  return {
    uid: user.id,
    email,
    name,
    avatarUrl: [md.avatar_url, md.picture].find(nonEmpty) ?? null,
    provider: nonEmpty(user.app_metadata?.provider) ? user.app_metadata.provider : null,
  };
}
