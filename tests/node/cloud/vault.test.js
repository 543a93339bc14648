// The account vault's rules: archive, initial account, list, switch, remove, sign-out, reactions.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createActiveAccount } from "../../../ui/cloud/accounts/active-account.js";
import { createLocalStorage } from "../../../ui/cloud/store/local-storage.js";
import { createVault } from "../../../ui/cloud/accounts/vault.js";
import { createAuthStorage } from "../../../ui/cloud/accounts/auth-storage.js";
import {
  migrateLegacyAuthToken,
  legacySessionCandidates,
} from "../../../ui/cloud/accounts/legacy-session.js";
import { sessionMeta } from "../../../ui/cloud/accounts/session-record.js";
import { pickNextAccount, publicAccounts } from "../../../ui/cloud/accounts/registry.js";
import { MemoryStorage } from "./support/memory-storage.js";
import { sessionRecord, sessionText } from "./support/sessions.js";

function setup({ online = true, storage = new MemoryStorage() } = {}) {
  const ls = createLocalStorage(() => storage);
  const active = createActiveAccount();
  const state = { online, reloads: 0, flushes: 0 };
  let clock = 1_000_000;
  const vault = createVault({
    ls,
    active,
    syncNow: async () => {
      state.flushes++;
    },
    reload: () => {
      state.reloads++;
    },
    isOnline: () => state.online,
    now: () => ++clock,
  });
  const registry = () => JSON.parse(storage.getItem("velora_accounts_v1"));
  return { storage, ls, active, vault, state, registry };
}

/** Signs accounts in one after the other, as the client's storage writes do. */
function signIn(ctx, ...uids) {
  const adapter = createAuthStorage(ctx.ls, ctx.vault.archiveSession);
  for (const uid of uids) adapter.setItem("velora-auth", sessionText(uid));
}

test("account summary of a session", () => {
  const cases = [
    [
      {
        id: "1",
        email: "ali@x.tr",
        user_metadata: { full_name: "Ali Veli", avatar_url: "a.png" },
        app_metadata: { provider: "google" },
      },
      { uid: "1", email: "ali@x.tr", name: "Ali Veli", avatarUrl: "a.png", provider: "google" },
    ],
    [
      { id: "2", email: "ayse@x.tr", user_metadata: { name: "Ayşe", picture: "p.png" } },
      { uid: "2", email: "ayse@x.tr", name: "Ayşe", avatarUrl: "p.png", provider: null },
    ],
    [
      { id: "3", email: "can@x.tr" },
      { uid: "3", email: "can@x.tr", name: "can", avatarUrl: null, provider: null },
    ],
    [{ id: "4" }, { uid: "4", email: "", name: "", avatarUrl: null, provider: null }],
  ];
  for (const [user, want] of cases)
    assert.deepEqual(sessionMeta({ access_token: "t", user }), want);
});

test("the storage adapter keeps the client's items apart and archives every stored session", () => {
  const ctx = setup();
  const adapter = createAuthStorage(ctx.ls, ctx.vault.archiveSession);
  adapter.setItem("velora-auth-code-verifier", "v");
  assert.equal(ctx.storage.getItem("velora_auth_aux:velora-auth-code-verifier"), "v");
  assert.equal(adapter.getItem("velora-auth-code-verifier"), "v");
  adapter.setItem("velora-auth", sessionText("A"));
  assert.equal(ctx.storage.getItem("velora_auth_active_token"), sessionText("A"));
  assert.equal(ctx.storage.getItem("velora_account_token_A"), sessionText("A"));
  assert.equal(ctx.storage.getItem("velora_last_uid"), "A");
  assert.equal(JSON.parse(ctx.storage.getItem("velora_session")).uid, "A");
  assert.equal(ctx.active.get(), "A");
  assert.equal(ctx.registry().activeUid, "A");
  adapter.setItem("velora-auth", '{"access_token":""}');
  assert.equal(ctx.active.get(), "A", "an invalid session is stored but not archived");
  adapter.removeItem("velora-auth");
  assert.equal(ctx.storage.getItem("velora_auth_active_token"), null);
  assert.equal(ctx.storage.getItem("velora_account_token_A"), sessionText("A"));
});

test("a later session never clears a profile field already known", () => {
  const ctx = setup();
  ctx.vault.archiveSession(sessionRecord("A", { name: "Ali" }));
  ctx.vault.archiveSession(sessionRecord("A", { email: "" }));
  const [entry] = ctx.registry().accounts;
  assert.equal(entry.name, "Ali");
  assert.equal(entry.email, "a@example.com");
});

test("start-up takes the stored active session, else the most recently used account", () => {
  const ctx = setup();
  signIn(ctx, "B", "A");
  ctx.storage.removeItem("velora_auth_active_token");
  ctx.active.set(null);
  assert.equal(ctx.vault.resolveInitialActiveUid(), "A");
  assert.equal(ctx.storage.getItem("velora_auth_active_token"), sessionText("A"));

  const fresh = setup({ storage: ctx.storage });
  ctx.storage.setItem("velora_account_token_A", "broken");
  ctx.storage.removeItem("velora_auth_active_token");
  assert.equal(
    fresh.vault.resolveInitialActiveUid(),
    "B",
    "an account without a valid archive is skipped",
  );

  const none = setup();
  none.storage.setItem(
    "velora_accounts_v1",
    JSON.stringify({ version: 1, activeUid: "X", accounts: [{ uid: "X" }] }),
  );
  assert.equal(none.vault.resolveInitialActiveUid(), null);
  assert.equal(none.registry().activeUid, null);
});

test("the next account is the most recently used one with a session; ties keep registry order", () => {
  const registry = {
    accounts: [
      { uid: "A", lastUsedAt: 5 },
      { uid: "B", lastUsedAt: 9 },
      { uid: "C", lastUsedAt: 9 },
      { uid: "D", lastUsedAt: 20 },
    ],
  };
  assert.equal(
    pickNextAccount(registry, (uid) => uid !== "D"),
    "B",
  );
  assert.equal(
    pickNextAccount(registry, () => false),
    null,
  );
  const listed = publicAccounts({ activeUid: "A", ...registry }, (uid) => uid !== "D", null);
  assert.deepEqual(
    listed.map((a) => [a.uid, a.active]),
    [
      ["A", true],
      ["B", false],
      ["C", false],
    ],
  );
  assert.deepEqual(
    publicAccounts({ activeUid: "A", ...registry }, () => true, "C").map((a) => a.uid),
    ["C", "D", "B", "A"],
  );
});

test("switching archives the outgoing session, activates the target and reloads", async () => {
  const ctx = setup();
  signIn(ctx, "A", "B");
  assert.deepEqual(await ctx.vault.switchAccount("nobody"), {
    ok: false,
    error: "Hesap bulunamadı.",
  });
  assert.deepEqual(await ctx.vault.switchAccount("B"), { ok: true, same: true });
  assert.equal(ctx.state.reloads, 0);
  assert.deepEqual(await ctx.vault.switchAccount("A"), { ok: true });
  assert.equal(ctx.state.reloads, 1);
  assert.equal(ctx.active.get(), "A");
  assert.equal(ctx.storage.getItem("velora_auth_active_token"), sessionText("A"));
  assert.equal(ctx.registry().activeUid, "A");
  assert.equal(ctx.storage.getItem("velora_last_uid"), "A");
  ctx.storage.setItem("velora_account_token_B", "{}");
  assert.deepEqual(await ctx.vault.switchAccount("B"), {
    ok: false,
    error: "Bu hesabın oturumu bulunamadı. Yeniden giriş yapman gerekiyor.",
  });
  assert.deepEqual(
    ctx.vault.listAccounts().map((a) => a.uid),
    ["A"],
  );
});

test("removing another account forgets its session only; removing the active one signs out", async () => {
  const ctx = setup();
  signIn(ctx, "B", "A");
  ctx.storage.setItem("u-data-marker", "x");
  assert.deepEqual(await ctx.vault.removeAccount("B"), { ok: true });
  assert.equal(ctx.state.reloads, 0);
  assert.equal(ctx.storage.getItem("velora_account_token_B"), null);
  assert.deepEqual(
    ctx.registry().accounts.map((a) => a.uid),
    ["A"],
  );
  assert.equal(ctx.active.get(), "A");
  assert.deepEqual(await ctx.vault.removeAccount("B"), { ok: false, error: "Hesap bulunamadı." });

  assert.deepEqual(await ctx.vault.removeAccount("A"), { ok: true });
  assert.equal(ctx.state.reloads, 1);
  assert.equal(ctx.active.get(), null);
  assert.equal(ctx.storage.getItem("velora_last_uid"), null);
});

test("signing out of A opens B; signing out of the last account leaves nobody", async () => {
  const ctx = setup();
  signIn(ctx, "B", "A");
  assert.deepEqual(await ctx.vault.signOut(), { ok: true });
  assert.equal(ctx.state.flushes, 1, "pending values are flushed first");
  assert.equal(ctx.active.get(), "B");
  assert.equal(ctx.storage.getItem("velora_auth_active_token"), sessionText("B"));
  assert.equal(ctx.storage.getItem("velora_account_token_A"), null);
  assert.deepEqual(
    ctx.registry().accounts.map((a) => a.uid),
    ["B"],
  );
  assert.equal(ctx.registry().activeUid, "B");

  const next = setup({ storage: ctx.storage, online: false });
  next.vault.resolveInitialActiveUid();
  await next.vault.signOut();
  assert.equal(next.state.flushes, 0, "offline, nothing is flushed");
  assert.equal(next.active.get(), null);
  assert.equal(next.registry().activeUid, null);
  assert.deepEqual(next.registry().accounts, []);
  for (const key of [
    "velora_auth_active_token",
    "velora_session",
    "velora_last_uid",
    "velora_account_token_B",
  ]) {
    assert.equal(next.storage.getItem(key), null, key);
  }
});

test("signing out of all accounts clears every session", async () => {
  const ctx = setup();
  signIn(ctx, "A", "B", "C");
  ctx.storage.setItem("velora_account_token_stray", sessionText("stray"));
  await ctx.vault.signOutAll();
  assert.equal(ctx.state.reloads, 1);
  assert.deepEqual(ctx.registry(), { version: 1, activeUid: null, accounts: [] });
  assert.deepEqual(
    ctx.ls.lsKeys().filter((k) => k.startsWith("velora_") && k !== "velora_accounts_v1"),
    [],
    "no session, archive, marker or last account is left",
  );
});

test("an unexpected sign-out drops the active account and opens the next, but not offline or after a deliberate one", async () => {
  const offline = setup({ online: false });
  signIn(offline, "B", "A");
  offline.vault.onClientEvent("SIGNED_OUT", null);
  assert.equal(offline.state.reloads, 0);
  assert.equal(offline.storage.getItem("velora_account_token_A"), sessionText("A"));

  const ctx = setup();
  signIn(ctx, "B", "A");
  ctx.vault.onClientEvent("SIGNED_OUT", null);
  assert.equal(ctx.state.reloads, 1);
  assert.equal(ctx.storage.getItem("velora_account_token_A"), null);
  assert.equal(ctx.registry().activeUid, "B");
  assert.equal(ctx.storage.getItem("velora_auth_active_token"), sessionText("B"));

  const deliberate = setup();
  signIn(deliberate, "A");
  await deliberate.vault.signOut();
  deliberate.storage.setItem("velora_account_token_A", sessionText("A"));
  deliberate.vault.onClientEvent("SIGNED_OUT", null);
  assert.equal(deliberate.state.reloads, 1, "only the sign-out's own reload");
});

test("a sign-out another window already handled only reloads this window", () => {
  const shared = new MemoryStorage();
  const first = setup({ storage: shared });
  signIn(first, "B", "A");
  const second = setup({ storage: shared });
  second.vault.resolveInitialActiveUid();
  // The first window's client lost A's session and moved the device to B.
  first.vault.onClientEvent("SIGNED_OUT", null);
  assert.equal(second.registry().activeUid, "B");
  // The same sign-out reaches the second window's client.
  second.vault.onClientEvent("SIGNED_OUT", null);
  assert.equal(second.state.reloads, 1);
  assert.equal(shared.getItem("velora_account_token_B"), sessionText("B"), "B is kept");
  assert.equal(second.registry().activeUid, "B");
});

test("client events archive this window's account only", () => {
  const ctx = setup();
  signIn(ctx, "A");
  const refreshed = sessionRecord("A", { token: "fresh" });
  ctx.vault.onClientEvent("TOKEN_REFRESHED", refreshed);
  assert.equal(JSON.parse(ctx.storage.getItem("velora_account_token_A")).access_token, "fresh");
  // Another window signed in B; its event reaches this window's client too.
  ctx.vault.onClientEvent("SIGNED_IN", sessionRecord("B"));
  assert.equal(ctx.active.get(), "A");
  assert.equal(ctx.storage.getItem("velora_account_token_B"), null);
});

test("another window's change of the active session reloads this window unless it is the same account", () => {
  const ctx = setup();
  signIn(ctx, "A");
  const cases = [
    [{ key: "velora_auth_active_token", newValue: sessionText("A", { token: "refreshed" }) }, 0],
    [{ key: "velora_lang", newValue: "en" }, 0],
    [{ key: "velora_auth_active_token", newValue: "garbage" }, 0],
    [{ key: "velora_auth_active_token", newValue: sessionText("B") }, 1],
    [{ key: "velora_auth_active_token", newValue: null }, 1],
  ];
  for (const [event, reloads] of cases) {
    ctx.state.reloads = 0;
    ctx.vault.onStorageChange(event);
    assert.equal(ctx.state.reloads, reloads, JSON.stringify(event).slice(0, 60));
  }
});

test("the logged-in test trusts a stored session offline", async () => {
  const ctx = setup({ online: false });
  assert.equal(await ctx.vault.isLoggedIn(), false);
  signIn(ctx, "A");
  assert.equal(await ctx.vault.isLoggedIn(), true);
  ctx.state.online = true;
  assert.equal(
    await ctx.vault.isLoggedIn(),
    true,
    "a stored session survives an unreachable backend",
  );
});

test("the legacy single session moves into the vault once, from the preferred key first", () => {
  const url = "https://abcd.example.co";
  assert.deepEqual(
    legacySessionCandidates(["x", "velora_auth_aux:sb-auth-token", "my-auth-token"], url),
    ["sb-abcd-auth-token", "my-auth-token"],
  );
  assert.deepEqual(legacySessionCandidates(["supabase.auth.token", "sb-abcd-auth-token"], url), [
    "supabase.auth.token",
    "sb-abcd-auth-token",
  ]);

  const ctx = setup();
  ctx.storage.setItem("old-auth-token", "not a session");
  ctx.storage.setItem("sb-abcd-auth-token", sessionText("A"));
  assert.equal(migrateLegacyAuthToken(ctx.ls, url, ctx.vault.archiveSession), true);
  assert.equal(ctx.storage.getItem("velora_auth_active_token"), sessionText("A"));
  assert.equal(ctx.storage.getItem("sb-abcd-auth-token"), null);
  assert.equal(ctx.storage.getItem("old-auth-token"), "not a session");
  assert.equal(ctx.active.get(), "A");

  ctx.storage.setItem("sb-abcd-auth-token", sessionText("B"));
  assert.equal(
    migrateLegacyAuthToken(ctx.ls, url, ctx.vault.archiveSession),
    false,
    "only while the entry is empty",
  );
  assert.equal(ctx.storage.getItem("sb-abcd-auth-token"), sessionText("B"));
});
