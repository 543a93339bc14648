// The one backend client of the page, made from VELORA_CONFIG.
import { AUTH_STORAGE_KEY } from "../store/keys.js";

/** How long a read of the current session may take before it counts as none. */
export const SESSION_READ_MS = 2500;

/**
 * With the desktop host, sign-in tokens come back through the host's sign-in window (implicit
 * flow); in a browser the provider returns to this page, which reads the session from its address.
 */
export function backendClientOptions({ storage, desktop, fetch }) {
  return {
    auth: {
      storageKey: AUTH_STORAGE_KEY,
      storage,
      persistSession: true,
      autoRefreshToken: true,
      flowType: desktop ? "implicit" : "pkce",
      detectSessionInUrl: !desktop,
    },
    ...(fetch ? { global: { fetch } } : {}),
  };
}

export function createBackendClient({ createClient, config, storage, desktop, fetch }) {
  return createClient(
    config.supabaseUrl,
    config.supabaseKey,
    backendClientOptions({ storage, desktop, fetch }),
  );
}
