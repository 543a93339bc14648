// Runs in the host's main window in test mode: calls every command once or more, in order (the
// scripted dialogs answer in that order), and hands all answers back to the host.
const fixture = await (await fetch("fixture.json")).json();
const shell = window.veloraShell;
const answers = { steps: {} };

async function step(name, work) {
  try {
    answers.steps[name] = { value: await work() };
  } catch (error) {
    answers.steps[name] = { rejected: String(error && error.message ? error.message : error) };
  }
}

const invoke = (command, args) => shell.invoke(command, args);

async function headersOf(path) {
  const response = await fetch(path);
  return {
    status: response.status,
    contentType: response.headers.get("content-type"),
    policy: response.headers.get("content-security-policy"),
    isolation: [
      response.headers.get("cross-origin-opener-policy"),
      response.headers.get("cross-origin-embedder-policy"),
    ],
    text: (await response.text()).slice(0, 2000),
  };
}

answers.shellType = typeof shell;
answers.shellFrozen = Object.isFrozen(shell);
answers.innerSize = [window.innerWidth, window.innerHeight];

await step("config", () => headersOf("/config.js"));
await step("index", () => headersOf("/index.html"));
await step("missing", () => headersOf("/no/such/file.js"));

const payload = {
  velora_version: "1.0.0",
  exported_at: "2025-03-04T09:05:07.123Z",
  sections: [{ id: "s1", name: "Genel", items: [] }],
  settings: { theme: "dark" },
};

await step("pick_image", () => invoke("pick_image", {}));
await step("export_backup", () => invoke("export_backup", { payload }));
await step("import_backup_dialog", () => invoke("import_backup", { path: null }));
await step("import_backup_downloads", () =>
  invoke("import_backup", { path: fixture.downloadsBackup }),
);
await step("import_backup_elsewhere", () =>
  invoke("import_backup", { path: fixture.elsewhereBackup }),
);
await step("find_backups", () => invoke("find_backups", {}));
await step("auto_backup", () =>
  invoke("auto_backup", { payload: { ...payload, account_uid: "user-1" } }),
);
await step("open_backups_folder", () => invoke("open_backups_folder", {}));
await step("confirm", () =>
  invoke("confirm", { opts: { title: "Sil", message: "A", detail: "B" } }),
);
await step("load_legacy", () => invoke("load_legacy", { key: "sections" }));
await step("load_legacy_outside", () => invoke("load_legacy", { key: "../window-state" }));
await step("save_text_file", () =>
  invoke("save_text_file", { title: "a/b:c", text: "merhaba", ext: "md" }),
);
await step("export_pdf", () =>
  invoke("export_pdf", {
    title: "Rapor: 2025/1",
    html:
      "<h1>PDF başlığı</h1><p>İçerik: ŞĞÜ</p>" +
      "<scr<script></script>ipt>document.body.append('SCRIPTOUTPUT')</script>" +
      "<img src=x onerror=\"document.body.append('HANDLEROUTPUT')\">" +
      "<p>Son paragraf</p>",
  }),
);
await step("export_pdf_twice_at_once", () =>
  Promise.all([
    invoke("export_pdf", { title: "Bir", html: "<p>Birinci belge</p>" }),
    invoke("export_pdf", { title: "İki", html: "<p>İkinci belge</p>" }),
  ]),
);
await step("save_guide_pdf", () => invoke("save_guide_pdf", { lang: "en" }));
await step("save_guide_pdf_tr", () => invoke("save_guide_pdf", { lang: "tr" }));
await step("save_guide_pdf_upper", () => invoke("save_guide_pdf", { lang: "EN" }));
await step("open_external", () => invoke("open_external", { url: "https://example.com/yol?q=1" }));
await step("open_external_mail", () => invoke("open_external", { url: "mailto:a@example.com" }));
await step("open_external_missing_url", () => invoke("open_external", {}));
await step("set_memory_level", () => invoke("set_memory_level", { low: true }));
await step("set_memory_level_normal", () => invoke("set_memory_level", { low: false }));
await step("unknown_command", () => invoke("no_such_command", {}));

const signIn = (path) => invoke("google_sign_in", { url: fixture.signInBase + path });
await step("sign_in_bad_address", () => invoke("google_sign_in", { url: "HTTPS://127.0.0.1/x" }));
await step("sign_in_tokens", () => signIn("/start/tokens"));
await step("sign_in_error", () => signIn("/start/error"));
await step("sign_in_closed", () => signIn("/start/close"));
await step("sign_in_token_elsewhere", () => signIn("/start/elsewhere"));

window.webkit.messageHandlers.veloraTest.postMessage(JSON.stringify(answers));
