// The backend rows of the notes and the trash, reached from the persistence worker over the
// table's HTTP interface: the times of both rows in one small request, a row's value, and a write
// that lands only while the row is still the version this device last saw (an update filtered on
// `updated_at`, or an insert when the device saw no row).

import { readWithSections } from "./row-sections.js";

const failure = (message, status = 0) => ({ error: { message }, status });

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
 * `auth`: { url (the backend's address), apikey, authorization (the "Bearer …" header of a session
 * of this window's account), uid }. Every call gives a result record and never rejects.
 */
export function createRemoteRows(fetch) {
  const table = (auth) => `${auth.url.replace(/\/+$/, "")}/rest/v1/kv_store`;
  const eq = (v) => `eq.${encodeURIComponent(v)}`;
  const headers = (auth, extra = {}) => ({
    apikey: auth.apikey,
    Authorization: auth.authorization,
    ...extra,
  });

  async function send(url, init) {
    try {
      return { response: await fetch(url, init) };
    } catch (e) {
      return failure(e?.message ?? String(e));
    }
  }

  async function json(url, auth, onSection) {
    const { response, error, status } = await send(url, {
      method: "GET",
      headers: headers(auth, { Accept: "application/json" }),
    });
    if (error) return { error, status };
    if (!response.ok) return { error: await errorOf(response), status: response.status };
    try {
      return {
        data: onSection ? await readWithSections(response, onSection) : await response.json(),
      };
    } catch (e) {
      return failure(e?.message ?? String(e));
    }
  }

  return {
    /** { stamps: { [key]: updated_at text or null } } or { error }. */
    async stamps(auth, keys) {
      const list = keys.map((k) => `"${k}"`).join(",");
      const url = `${table(auth)}?select=key,updated_at&user_id=${eq(auth.uid)}&key=in.(${encodeURIComponent(list)})`;
      const { data, error, status } = await json(url, auth);
      if (error) return { error, status };
      const stamps = Object.fromEntries(keys.map((k) => [k, null]));
      for (const row of Array.isArray(data) ? data : [])
        if (row?.key in stamps) stamps[row.key] = row.updated_at;
      return { stamps };
    },
    /**
     * { row: { value, stamp } } (row null when there is none) or { error }. `onSection(index,
     * section)` is told of each section of a notes list as soon as its bytes are in.
     */
    async read(auth, key, onSection) {
      const url = `${table(auth)}?select=value,updated_at&user_id=${eq(auth.uid)}&key=${eq(key)}&limit=1`;
      const { data, error, status } = await json(url, auth, onSection);
      if (error) return { error, status };
      const row = Array.isArray(data) ? data[0] : null;
      return { row: row ? { value: row.value, stamp: row.updated_at } : null };
    },
    /**
     * Writes `valueText` (the value's JSON text) with `updated_at` = `stamp`, only over the row
     * version `expected` (its updated_at text), or as a new row when `expected` is null. Gives
     * { ok }, { conflict } when the row is another version by now, or { error, status }.
     */
    async write(auth, key, valueText, stamp, expected) {
      const field = JSON.stringify;
      const json = { "Content-Type": "application/json" };
      // The body goes as a Blob of its parts: Chromium uploads a body of many megabytes about
      // three times faster from a Blob than from one string.
      const attempt =
        expected === null
          ? send(table(auth), {
              method: "POST",
              headers: headers(auth, { ...json, Prefer: "return=minimal" }),
              body: new Blob([
                `{"user_id":${field(auth.uid)},"key":${field(key)},"value":`,
                valueText,
                `,"updated_at":${field(stamp)}}`,
              ]),
            })
          : send(
              `${table(auth)}?user_id=${eq(auth.uid)}&key=${eq(key)}&updated_at=${eq(expected)}&select=updated_at`,
              {
                method: "PATCH",
                headers: headers(auth, { ...json, Prefer: "return=representation" }),
                body: new Blob(['{"value":', valueText, `,"updated_at":${field(stamp)}}`]),
              },
            );
      const { response, error, status } = await attempt;
      if (error) return { error, status };
      if (expected === null && response.status === 409) return { conflict: true };
      if (!response.ok) return { error: await errorOf(response), status: response.status };
      if (expected === null) return { ok: true };
      const rows = await response.json().catch(() => null);
      if (!Array.isArray(rows)) return failure("unreadable reply");
      return rows.length > 0 ? { ok: true } : { conflict: true };
    },
  };
}
