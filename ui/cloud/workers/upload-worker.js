// Sends row uploads off the page's main thread: turning a body of many megabytes into bytes for
// the network holds the page for hundreds of milliseconds. The request is sent exactly as given.
// The body comes in pieces (`bodyParts`) and is joined here, off the main thread.
self.onmessage = async ({ data: { id, url, init } }) => {
  try {
    const { bodyParts, ...rest } = init;
    const response = await fetch(url, { ...rest, body: bodyParts.join("") });
    const text = response.ok ? "" : await response.text().catch(() => "");
    self.postMessage({
      id,
      ok: response.ok,
      status: response.status,
      statusText: response.statusText,
      text,
    });
  } catch (e) {
    self.postMessage({ id, failed: e?.message ?? String(e) });
  }
};
