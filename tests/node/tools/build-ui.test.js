// The application tree is assembled again on every build; a second build must work on a desktop
// whose language sorts differently from the C locale (Turkish sorts "ı", "i" and "." apart).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

function buildUi(out, lang) {
  const env = { ...process.env, LANG: lang, LANGUAGE: lang.split(".")[0] };
  delete env.LC_ALL;
  return spawnSync("bash", [path.join(root, "tools/build-ui.sh"), out], { env, encoding: "utf8" });
}

test("a second build on a Turkish desktop keeps the tree and drops what left the sources", () => {
  const dir = mkdtempSync(path.join(tmpdir(), "velora-ui-"));
  try {
    const out = path.join(dir, "ui");
    assert.equal(buildUi(out, "C.UTF-8").status, 0);
    // A file the last build copied that is no longer among the sources; the manifest stays in
    // byte order, as the build writes it.
    writeFileSync(path.join(out, "gone.js"), "");
    const listed = readFileSync(`${out}.files`, "utf8").split("\n").filter(Boolean);
    const bytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));
    writeFileSync(`${out}.files`, `${[...listed, "./gone.js"].sort(bytes).join("\n")}\n`);
    const again = buildUi(out, "tr_TR.UTF-8");
    assert.equal(again.status, 0, again.stderr);
    assert.equal(existsSync(path.join(out, "gone.js")), false);
    assert.equal(existsSync(path.join(out, "index.html")), true);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
