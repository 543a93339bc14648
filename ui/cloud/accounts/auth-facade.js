// `veloraAuth`: the account operations and the sign-in operations the sign-in screen calls.

export const ERR_SIGN_IN_CANCELED = "Giriş iptal edildi";
export const ERR_NO_TOKEN = "Oturum anahtarı alınamadı";

const messageOf = (e) => e?.message ?? String(e ?? "");

/** On the desktop the provider returns to `oauthRedirect`, else to the web build's /app/ page. */
export function desktopRedirect(config) {
  if (config.oauthRedirect) return config.oauthRedirect;
  try {
    return new URL("/app/", config.supabaseUrl).href;
  } catch {
    return "";
  }
}

/** The tokens of the address the sign-in window caught: its fragment, or else its query. */
export function tokensFromCallback({ hash, query }) {
  const params = new URLSearchParams(hash || query || "");
  return {
    accessToken: params.get("access_token") || "",
    refreshToken: params.get("refresh_token") || "",
  };
}

export function createAuthFacade({ client, vault, active, config, native, location }) {
  const desktop = typeof native?.googleSignIn === "function";

  async function sendOtp(email) {
    try {
      const { error } = await client.auth.signInWithOtp({
        email,
        options: { shouldCreateUser: true },
      });
      return error ? { ok: false, error: messageOf(error) } : { ok: true };
    } catch (e) {
      return { ok: false, error: messageOf(e) };
    }
  }

  /** The new session reaches the vault through the client's storage and becomes the active account. */
  async function verifyOtp(email, token) {
    try {
      const { data, error } = await client.auth.verifyOtp({ email, token, type: "email" });
      return error
        ? { ok: false, error: messageOf(error) }
        : { ok: true, session: data?.session ?? null };
    } catch (e) {
      return { ok: false, error: messageOf(e) };
    }
  }

  async function signInWithGoogle() {
    try {
      const redirectTo = desktop
        ? desktopRedirect(config)
        : `${location.origin}${location.pathname}`;
      const { data, error } = await client.auth.signInWithOAuth({
        provider: "google",
        options: {
          redirectTo,
          skipBrowserRedirect: desktop,
          queryParams: { prompt: "select_account" },
        },
      });
      if (error) return { ok: false, error: messageOf(error) };
      if (!desktop) return { ok: true, redirecting: true };
      let result = null;
      try {
        result = await native.googleSignIn(data?.url);
      } catch (e) {
        result = { ok: false, error: messageOf(e) };
      }
      if (!result?.ok) return { ok: false, error: result?.error || ERR_SIGN_IN_CANCELED };
      const { accessToken, refreshToken } = tokensFromCallback(result);
      if (!accessToken) return { ok: false, error: ERR_NO_TOKEN };
      const set = await client.auth.setSession({
        access_token: accessToken,
        refresh_token: refreshToken,
      });
      return set.error ? { ok: false, error: messageOf(set.error) } : { ok: true };
    } catch (e) {
      return { ok: false, error: messageOf(e) };
    }
  }

  async function getEmail() {
    const session = await vault.currentSession();
    return session?.user?.email || vault.activeEmail();
  }

  async function getUid() {
    const session = await vault.currentSession();
    return session?.user?.id || active.get();
  }

  return {
    client,
    getSession: () => vault.currentSession(),
    isLoggedIn: () => vault.isLoggedIn(),
    getEmail,
    getUid,
    getActiveUid: () => active.get(),
    listAccounts: () => vault.listAccounts(),
    switchAccount: (uid) => vault.switchAccount(uid),
    removeAccount: (uid) => vault.removeAccount(uid),
    signOut: () => vault.signOut(),
    signOutAll: () => vault.signOutAll(),
    hasMultipleAccounts: () => vault.listAccounts().length > 1,
    sendOtp,
    verifyOtp,
    signInWithGoogle,
  };
}
