// Opening the application page against a test server: the page's `config.js` is answered with the
// test server's address and publishable key, as `make run` writes it for the local server.

export async function serveConfig(context, server, key = server.publishableKey || "sb_publishable_test", extra = {}) {
  const config = { supabaseUrl: server.url, supabaseKey: key, oauthRedirect: "", ...extra };
  const body = `window.VELORA_CONFIG = ${JSON.stringify(config)};`;
  await context.route(`${server.url}/config.js`, (route) => route.fulfill({ contentType: "text/javascript", body }));
}

/** A page of `context` showing the application, once the entry module has run. */
export async function openApp(context, server) {
  const page = await context.newPage();
  await page.goto(`${server.url}/`);
  await page.waitForFunction(() => window.VeloraConfirm && window.veloraAuthUI);
  return page;
}
