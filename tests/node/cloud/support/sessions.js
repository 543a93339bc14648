// Session records shaped like the backend client's, for vault tests that need no server.

// One expiry for the whole run, so that the same account's record reads the same whenever it is
// made (a second boundary between two calls would otherwise tell them apart).
const EXPIRES_AT = Math.floor(Date.now() / 1000) + 3600;

export function sessionRecord(
  uid,
  { email = `${uid.toLowerCase()}@example.com`, name, token = `token-${uid}` } = {},
) {
  return {
    access_token: token,
    refresh_token: `refresh-${uid}`,
    token_type: "bearer",
    expires_in: 3600,
    expires_at: EXPIRES_AT,
    user: {
      id: uid,
      email,
      user_metadata: name ? { full_name: name } : {},
      app_metadata: { provider: "email" },
    },
  };
}

export const sessionText = (uid, options) => JSON.stringify(sessionRecord(uid, options));
