// Rows of the backend table `shares` for this window's account: sending a copy of notes to an
// address, the incoming and sent lists, and the receiver's answer. Unlike the rest of the facade
// these throw: the backend's error as it came, or "no-user" without a signed-in account.
import { createAccountSession } from "../accounts/account-session.js";

const LIST_LIMIT = 100;
// The badge counts up to this many waiting shares (each row only an id and a status).
const COUNT_LIMIT = 1000;

const fail = (error) => {
  throw error instanceof Error ? error : Object.assign(new Error(error?.message ?? "?"), error);
};

export const normalizeEmail = (value) =>
  String(value ?? "")
    .trim()
    .toLowerCase();

export function createShares({ client, getUid, now = Date.now }) {
  const accountSession = createAccountSession({ client, getUid });

  async function session() {
    const s = await accountSession();
    if (s.error) fail(s.error);
    return s;
  }

  async function list(column, value, auth) {
    const { data, error } = await client
      .from("shares")
      .select("*")
      .eq(column, value)
      .order("created_at", { ascending: false })
      .limit(LIST_LIMIT)
      .setHeader("Authorization", auth);
    if (error) fail(error);
    return Array.isArray(data) ? data : [];
  }

  return {
    async sendShare({ receiverEmail, contentType, content, message }) {
      const s = await session();
      const { error } = await client
        .from("shares")
        .insert({
          sender_id: s.uid,
          receiver_email: normalizeEmail(receiverEmail),
          content_type: contentType,
          content_data: { _share_meta: { senderEmail: s.email, sentAt: now() }, content },
          message: String(message ?? "").trim() || null,
          status: "pending",
        })
        .setHeader("Authorization", s.auth);
      if (error) fail(error);
      return { ok: true };
    },

    async listIncomingShares() {
      const s = await accountSession();
      if (s.error?.message === "no-user") return [];
      if (s.error) fail(s.error);
      const email = normalizeEmail(s.email);
      return email ? list("receiver_email", email, s.auth) : [];
    },

    /**
     * How many incoming shares wait for an answer: the request asks for ids and statuses only,
     * never for what the shares hold.
     */
    async countPendingShares() {
      const s = await accountSession();
      if (s.error?.message === "no-user") return 0;
      if (s.error) fail(s.error);
      const email = normalizeEmail(s.email);
      if (!email) return 0;
      const { data, error } = await client
        .from("shares")
        .select("id,status")
        .eq("receiver_email", email)
        .eq("status", "pending")
        .limit(COUNT_LIMIT)
        .setHeader("Authorization", s.auth);
      if (error) fail(error);
      return Array.isArray(data) ? data.filter((row) => row?.status === "pending").length : 0;
    },

    async listSentShares() {
      const s = await accountSession();
      if (s.error?.message === "no-user") return [];
      if (s.error) fail(s.error);
      return list("sender_id", s.uid, s.auth);
    },

    /**
     * Only the receiver may answer, and only a pending share; a change the backend did not make
     * (answered meanwhile on another device) fails with "share-not-updated", so that accepting
     * can never add the same content twice.
     */
    async updateShareStatus(id, status) {
      const s = await session();
      const { data, error } = await client
        .from("shares")
        .update({ status })
        .eq("id", id)
        .eq("status", "pending")
        .select("id")
        .setHeader("Authorization", s.auth);
      if (error) fail(error);
      if (!Array.isArray(data) || data.length === 0) fail(new Error("share-not-updated"));
      return { ok: true };
    },
  };
}
