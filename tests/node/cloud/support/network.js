// The network of one test device: it can go offline, hold requests back, or make chosen
// requests fail the way a dropped connection does. Requests that pass reach the real server.

/** A request that writes a kv_store row. */
export const isRowWrite = (r) =>
  (r.method === "POST" || r.method === "PATCH") && r.url.includes("/rest/v1/kv_store");

export function createNetwork() {
  const net = {
    online: true,
    held: null,
    failWhen: null,
    requests: [],
    async fetch(input, init = {}) {
      const url = String(input?.url ?? input);
      const request = {
        url,
        method: init.method ?? "GET",
        body: typeof init.body === "string" ? init.body : ((await init.body?.text?.()) ?? ""),
      };
      net.requests.push(request);
      if (net.held) await net.held.promise;
      if (!net.online || net.failWhen?.(request)) throw new TypeError("fetch failed");
      return fetch(input, init);
    },
    /** Holds every request until the returned release() is called. */
    hold() {
      let release;
      const promise = new Promise((r) => (release = r));
      net.held = { promise };
      return () => {
        net.held = null;
        release();
      };
    },
    /** Requests that write a row: upserts and inserts (POST) and conditional updates (PATCH). */
    writes: () => net.requests.filter(isRowWrite),
  };
  return net;
}
