// The model's name in the dictation panel: a build that serves the generated stand-in model says
// that it does not recognise speech (in Turkish and English); a build pinned to a model whose
// configuration has no test marker names the real model.
import { test } from "node:test";
import assert from "node:assert/strict";
import { newDevice, openApp, useServerAndBrowser } from "../fixture.js";

const env = useServerAndBrowser();

/** The download view's model name once the panel is open on a fresh device. */
async function shownModelName(options = {}, prepare = async () => {}) {
  const context = await newDevice(env, { viewport: { width: 1200, height: 800 }, ...options });
  try {
    await prepare(context);
    const page = await openApp(context, env.server);
    await page.evaluate(() => {
      window.VeloraSTT.open();
    });
    await page.waitForSelector("#stt-download-view:not([hidden])");
    return await page.evaluate(() =>
      document.querySelector("#stt-download-view .stt-model-text strong").textContent.trim(),
    );
  } finally {
    await context.close();
  }
}

test("the generated test model is shown as a test model", async () => {
  assert.equal(await shownModelName(), "Deneme modeli (gerçek tanıma yapmaz)");
  assert.equal(
    await shownModelName({ locale: "en-US" }),
    "Test model (does not really recognise speech)",
  );
});

test("a model configuration without the test marker keeps the model's own name", async () => {
  const withoutMarker = async (context) => {
    await context.route("**/stt/model-config.js", async (route) => {
      const response = await route.fetch();
      const source = await response.text();
      const real = source.replace(/,\s*"test": true/, "");
      assert.notEqual(real, source, "the built configuration carries the marker");
      await route.fulfill({ response, body: real });
    });
  };
  assert.equal(await shownModelName({}, withoutMarker), "Vesmo-small ses tanıma modeli");
  assert.equal(
    await shownModelName({ locale: "en-US" }, withoutMarker),
    "Vesmo-small speech model",
  );
});
