import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer } from "../../support/server.js";
import { launchBrowser } from "../../support/browser.js";

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

test("the served start page loads in Chromium", async () => {
  const page = await browser.newPage();
  const response = await page.goto(`${server.url}/`);
  assert.equal(response.status(), 200);
  await page.waitForLoadState("load");
  assert.equal(await page.title(), "Velora");
});
