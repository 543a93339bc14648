// The page with a desktop shell present: `veloraNative` is built from `veloraShell.invoke`, and
// the memory saver lowers the web view's memory level when idle and raises it on input.
import { test } from "node:test";
import assert from "node:assert/strict";
import { newDevice, useServerAndBrowser, waitForStart } from "../fixture.js";

const env = useServerAndBrowser();

test("with a shell: the bridge is built and the memory level follows idleness and input", async () => {
  const context = await newDevice(env);
  await context.addInitScript(() => {
    window.__hostCalls = [];
    window.veloraShell = {
      invoke: (command, args) => {
        window.__hostCalls.push([command, args]);
        return Promise.resolve(null);
      },
    };
  });
  const page = await context.newPage();
  await page.goto(`${env.server.url}/`);
  await waitForStart(page);
  const memoryCalls = () =>
    page.evaluate(() =>
      window.__hostCalls.filter(([c]) => c === "set_memory_level").map(([, a]) => a.low),
    );
  assert.deepEqual(
    await page.evaluate(() => [typeof window.veloraNative.setMemoryLevel, window.api.platform]),
    ["function", "desktop"],
  );
  await page.waitForFunction(
    () => window.__hostCalls.some(([c]) => c === "set_memory_level"),
    null,
    { timeout: 8000 },
  );
  assert.deepEqual(await memoryCalls(), [true], "low after an idle start");
  await page.mouse.move(200, 200);
  await page.mouse.move(220, 230);
  await page.keyboard.press("Shift");
  assert.deepEqual(await memoryCalls(), [true, false], "full at once on input, sent once");
  await context.close();
});

test("without a shell there is no bridge and no host command is tried", async () => {
  const context = await newDevice(env);
  const page = await context.newPage();
  await page.goto(`${env.server.url}/`);
  await waitForStart(page);
  assert.deepEqual(await page.evaluate(() => [window.veloraNative, window.api.platform]), [
    null,
    "web",
  ]);
  await context.close();
});
