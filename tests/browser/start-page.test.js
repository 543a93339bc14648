import { test } from "node:test";
import assert from "node:assert/strict";
import { useServerAndBrowser } from "./fixture.js";

const env = useServerAndBrowser();

test("the served start page loads in Chromium", async () => {
  const page = await env.browser.newPage();
  const response = await page.goto(`${env.server.url}/`);
  assert.equal(response.status(), 200);
  await page.waitForLoadState("load");
  assert.equal(await page.title(), "Velora");
});
