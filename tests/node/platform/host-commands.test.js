import assert from "node:assert/strict";
import { test } from "node:test";
import { createHostCommands } from "../../../ui/platform/host-commands.js";

class PageURL extends URL {
  static createObjectURL = () => "blob:x";
  static revokeObjectURL = () => {};
}

/** A page with just what a download needs; it records the downloads and the fetched paths. */
function fakeWindow({ status = 200 } = {}) {
  const downloads = [];
  const fetched = [];
  const win = {
    location: { href: "http://127.0.0.1:9/index.html" },
    URL: PageURL,
    fetch: async (url) => {
      fetched.push(url.pathname);
      return { ok: status === 200, status, blob: async () => "PDF" };
    },
    setTimeout: () => {},
    document: {
      body: { appendChild: () => {} },
      createElement: () => {
        const a = { click: () => downloads.push(a.download), remove: () => {}, style: {} };
        return a;
      },
    },
  };
  return { win, downloads, fetched };
}

test("saveGuidePdf: the host's answer, else the application's own file as a download", async () => {
  const cases = [
    // [lang, host answer (undefined: no host), result, fetched path, downloaded name]
    ["en", { ok: true, filePath: "/x.pdf" }, { ok: true, filePath: "/x.pdf" }, null, null],
    ["tr", { ok: false, canceled: true }, { ok: false, canceled: true }, null, null],
    ["tr", { ok: false, error: "disk" }, { ok: false, error: "disk" }, null, null],
    [
      "en",
      { ok: false, unsupported: true },
      { ok: true, filePath: "Velora-User-Guide.pdf" },
      "/guide/velora-user-guide.pdf",
      "Velora-User-Guide.pdf",
    ],
    [
      "EN",
      undefined,
      { ok: true, filePath: "Velora-Kullanim-Kilavuzu.pdf" },
      "/guide/velora-kullanim-kilavuzu.pdf",
      "Velora-Kullanim-Kilavuzu.pdf",
    ],
  ];
  for (const [lang, answer, want, path, name] of cases) {
    const { win, downloads, fetched } = fakeWindow();
    const asked = [];
    const native =
      answer === undefined
        ? null
        : {
            saveGuidePdf: async (l) => {
              asked.push(l);
              return answer;
            },
          };
    const result = await createHostCommands({ native, win }).saveGuidePdf(lang);
    assert.deepEqual(result, want, `${lang} ${JSON.stringify(answer)}`);
    if (native) assert.deepEqual(asked, [lang === "en" ? "en" : "tr"]);
    assert.deepEqual(fetched, path ? [path] : []);
    assert.deepEqual(downloads, name ? [name] : []);
  }
});

test("saveGuidePdf in a browser: a missing guide file is a failure, not a download", async () => {
  const { win, downloads } = fakeWindow({ status: 404 });
  const result = await createHostCommands({ native: null, win }).saveGuidePdf("tr");
  assert.equal(result.ok, false);
  assert.match(result.error, /404/);
  assert.deepEqual(downloads, []);
});

test("exportBackup on the desktop: the host gets the history as the payload's last member, or none", async () => {
  const payload = { velora_version: "1.0.0", exported_at: "x", sections: [], settings: {} };
  const member = { versions: [{ noteId: "n1" }], images: {} };
  const cases = [
    ["with history", async () => member, { ...payload, history: member }],
    ["nothing to carry", async () => null, payload],
    ["the history cannot be read", async () => Promise.reject(new Error("db")), payload],
    ["no history at all", undefined, payload],
  ];
  for (const [what, historyOf, sent] of cases) {
    const given = [];
    const native = { exportBackup: async (p) => (given.push(p), { ok: true, filePath: "/y" }) };
    const commands = createHostCommands({ native, win: fakeWindow().win });
    assert.deepEqual(await commands.exportBackup(payload, { historyOf }), {
      ok: true,
      filePath: "/y",
    });
    assert.deepEqual(given, [sent], what);
    assert.deepEqual(
      Object.keys(given[0]).at(-1),
      historyOf && sent.history ? "history" : "settings",
    );
  }
});
