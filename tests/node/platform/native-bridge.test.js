import { test } from "node:test";
import assert from "node:assert/strict";
import { createNativeBridge } from "../../../ui/platform/native-bridge.js";

test("no shell, or one without invoke: no bridge", () => {
  for (const shell of [undefined, null, {}, { invoke: "x" }])
    assert.equal(createNativeBridge(shell), null);
});

test("every method sends its command with its named arguments and returns invoke's promise", () => {
  const calls = [];
  const shell = { invoke: (command, args) => (calls.push([command, args]), `answer:${command}`) };
  const bridge = createNativeBridge(shell);
  assert.equal(Object.keys(bridge).length, 14);
  const cases = [
    [() => bridge.pickImage(), "pick_image", {}],
    [() => bridge.exportBackup({ a: 1 }), "export_backup", { payload: { a: 1 } }],
    [() => bridge.importBackup(""), "import_backup", { path: null }],
    [() => bridge.importBackup("/x.json"), "import_backup", { path: "/x.json" }],
    [() => bridge.findBackups(), "find_backups", {}],
    [() => bridge.autoBackup([1]), "auto_backup", { payload: [1] }],
    [() => bridge.openBackupsFolder(), "open_backups_folder", {}],
    [() => bridge.confirm(), "confirm", { opts: {} }],
    [() => bridge.confirm({ title: "T" }), "confirm", { opts: { title: "T" } }],
    [() => bridge.loadLegacy("sections"), "load_legacy", { key: "sections" }],
    [() => bridge.googleSignIn("https://a/b"), "google_sign_in", { url: "https://a/b" }],
    [
      () => bridge.saveTextFile("t", "x", "md"),
      "save_text_file",
      { title: "t", text: "x", ext: "md" },
    ],
    [() => bridge.exportPdf("t", "<p>"), "export_pdf", { title: "t", html: "<p>" }],
    [() => bridge.saveGuidePdf(), "save_guide_pdf", { lang: "tr" }],
    [() => bridge.saveGuidePdf("en"), "save_guide_pdf", { lang: "en" }],
    [() => bridge.openExternal("https://x"), "open_external", { url: "https://x" }],
    [() => bridge.setMemoryLevel(1), "set_memory_level", { low: true }],
    [() => bridge.setMemoryLevel(undefined), "set_memory_level", { low: false }],
  ];
  for (const [call, command, args] of cases) {
    calls.length = 0;
    assert.equal(call(), `answer:${command}`);
    assert.deepEqual(calls, [[command, args]]);
  }
});
