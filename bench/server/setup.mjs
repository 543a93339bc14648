// Signs a benchmark user in with the official client and stores one 1 KB row to read.
// Prints: ACCESS_TOKEN USER_ID
import { createClient } from "@supabase/supabase-js";
import { waitForCode } from "../../tests/support/outbox.js";

const [url, key, dataDir] = process.argv.slice(2);
class NoWebSocket {
  constructor() {
    throw new Error("unused");
  }
}
const client = createClient(url, key, {
  realtime: { transport: globalThis.WebSocket ?? NoWebSocket },
  auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
});
const email = `bench.${Date.now()}@example.com`;
const since = Date.now();
let r = await client.auth.signInWithOtp({ email });
if (r.error) throw r.error;
const token = await waitForCode(dataDir, email, { since });
r = await client.auth.verifyOtp({ email, token, type: "email" });
if (r.error) throw r.error;
const { access_token: accessToken, user } = r.data.session;
const value = { sections: [{ content: "x".repeat(1000) }] };
r = await client
  .from("kv_store")
  .upsert({ user_id: user.id, key: "sections", value, updated_at: new Date().toISOString() });
if (r.error) throw r.error;
console.log(`${accessToken} ${user.id}`);
