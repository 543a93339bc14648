// The start bundles: one file that behaves as the modules it was made from, the addresses the
// modules make from their own location unchanged, and a file left alone when nothing changed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { bundleTree } from "../../../tools/bundle/bundle-ui.js";

const TREE = {
  "start.js": `export { worker, vendor, root, order } from "./app/views/view.js";`,
  "app/views/view.js": [
    `import { order } from "../rules/order.js";`,
    `order.push("view");`,
    `export { order };`,
    `export const worker = new URL("./view-worker.js", import.meta.url).href;`,
    `export const vendor = new URL("../../vendor/lib.js", import.meta.url).href;`,
    `// import.meta.url in a comment stays harmless`,
    `export const root = new URL("../../", import.meta.url).href;`,
  ].join("\n"),
  "app/rules/order.js": `export const order = ["rules"];`,
};

function makeTree() {
  const dir = mkdtempSync(path.join(tmpdir(), "velora-bundle-"));
  for (const [name, text] of Object.entries(TREE)) {
    mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    writeFileSync(path.join(dir, name), text);
  }
  return dir;
}

test("a bundle runs its modules in order and keeps the addresses they make from their place", async () => {
  const dir = makeTree();
  try {
    await bundleTree(dir, [{ entry: "start.js", out: "start.bundle.js" }]);
    const bundled = await import(pathToFileURL(path.join(dir, "start.bundle.js")).href);
    const at = (name) => pathToFileURL(path.join(dir, name)).href;
    assert.deepEqual(bundled.order, ["rules", "view"]);
    assert.equal(bundled.worker, at("app/views/view-worker.js"));
    assert.equal(bundled.vendor, at("vendor/lib.js"));
    assert.equal(bundled.root, `${pathToFileURL(dir).href}/`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("bundling an unchanged tree again leaves the bundle's file as it was", async () => {
  const dir = makeTree();
  try {
    const bundles = [{ entry: "start.js", out: "start.bundle.js" }];
    const file = path.join(dir, "start.bundle.js");
    await bundleTree(dir, bundles);
    // A whole second, which every file system stores exactly.
    const past = Math.floor(Date.now() / 1000) - 60;
    utimesSync(file, past, past);
    await bundleTree(dir, bundles);
    assert.equal(statSync(file).mtimeMs, past * 1000);
    writeFileSync(path.join(dir, "app/rules/order.js"), `export const order = ["changed"];`);
    await bundleTree(dir, bundles);
    assert.notEqual(statSync(file).mtimeMs, past * 1000);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
