// The network of one test device: it can go offline, hold requests back, or make chosen
// requests fail the way a dropped connection does. Requests that pass reach the real server.

/** A request that writes a kv_store row. */
export const isRowWrite = (r) =>
  (r.method === "POST" || r.method === "PATCH") && r.url.includes("/rest/v1/kv_store");

/** A row answer that stops after `cut` characters until `held` settles: then the rest, or a break. */
function heldBack(response, text, cut, held) {
  const encoder = new TextEncoder();
  const body = new ReadableStream({
    start(controller) {
      controller.enqueue(encoder.encode(text.slice(0, cut)));
      held.then((broken) => {
        if (broken) return controller.error(new TypeError("network connection lost"));
        controller.enqueue(encoder.encode(text.slice(cut)));
        controller.close();
      });
    },
  });
  return new Response(body, { status: response.status, headers: response.headers });
}

export function createNetwork() {
  const net = {
    online: true,
    held: null,
    failWhen: null,
    rowsHeld: null,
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
      const response = await fetch(input, init);
      const rows = net.rowsHeld;
      if (!rows || request.method !== "GET" || !url.includes("select=value")) return response;
      const text = await response.text();
      const cut = rows.at(text);
      if (cut < 0)
        return new Response(text, { status: response.status, headers: response.headers });
      return heldBack(response, text, cut, rows.promise);
    },
    /**
     * Row answers stop after `at(text)` characters (none when it gives -1) until the returned
     * release(broken) is called: then the rest arrives, or the connection breaks.
     */
    holdRowsAfter(at) {
      let release;
      const promise = new Promise((r) => (release = r));
      net.rowsHeld = { at, promise };
      return (broken = false) => {
        net.rowsHeld = null;
        release(broken);
      };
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
