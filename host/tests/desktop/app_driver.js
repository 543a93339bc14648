// Runs in every start page of the real application in the host's main window (test mode with a
// driver): signs in with the code the test hands over, reports when the empty workspace shows and
// whether a value saved there reaches the backend. With `transfer` in the fixture it then exports
// a note as TXT, Markdown and PDF from the editor's menu (the test scripts the save dialogs) and
// clicks a link in it.
(() => {
  const { seen, note } = driverKit.seenAcrossReloads();
  const { sleep, visible } = driverKit;
  const finish = (extra = {}) =>
    driverKit.answer({
      ...seen,
      ...extra,
      bridge: window.veloraNative ? Object.keys(window.veloraNative).length : 0,
      platform: window.api?.platform ?? null,
    });

  async function signIn() {
    const fixture = await (await fetch("/__test__/fixture.json")).json();
    note("signInCard");
    await driverKit.signInWithCode(fixture.email, () => note("codeTyped"));
  }

  /** Clicks `id` in the editor's ⋯ menu and gives what the export it starts answers. */
  function exportFromMenu(id, member) {
    const original = window.api[member];
    return new Promise((resolve) => {
      window.api[member] = async (...args) => {
        window.api[member] = original;
        const result = await original(...args);
        resolve(result);
        return result;
      };
      document.getElementById("btn-editor-more").click();
      document.getElementById(id).click();
    });
  }

  // The driver runs without a base address of its own: modules are named by the page's.
  const appModule = (path) => import(new URL(path, location.href).href);

  async function transfer() {
    const { notesState, persistSections } = await appModule("/app/state/notes.js");
    const { openSection } = await appModule("/app/views/navigation.js");
    const { openItemEditor } = await appModule("/app/editor/editor.js");
    notesState.sections = [
      {
        id: "s_masaustu",
        name: "Masaüstü",
        structure: "flat",
        type: "list",
        icon: "📚",
        sortOrder: 0,
        hidden: false,
        items: [
          {
            id: "i_masaustu",
            title: "Dışa aktarım",
            content:
              '<h2>Çağrı listesi</h2><p>Şu <b>üç</b> iş: ığdır</p><p><a href="https://example.com/velora-bag">bağlantı</a></p>',
            images: [],
            createdAt: 1,
            updatedAt: 1,
          },
        ],
        createdAt: 1,
        updatedAt: 1,
      },
    ];
    await persistSections();
    openSection("s_masaustu");
    openItemEditor("i_masaustu");
    const txt = await exportFromMenu("btn-export-txt", "exportTxt");
    const md = await exportFromMenu("btn-export-md", "exportTxt");
    const pdf = await exportFromMenu("btn-export-pdf", "exportPdf");
    const before = location.href;
    document.querySelector("#editor-content a").click();
    await sleep(1500);
    return { exports: { txt, md, pdf }, linkStayed: location.href === before };
  }

  async function run() {
    const started = Date.now();
    while (Date.now() - started < 60000) {
      if (visible("sections-empty-view")) {
        const saved = await window.api.save("sections", { sections: [] });
        const fixture = await (await fetch("/__test__/fixture.json")).json();
        finish({
          emptyWorkspace: true,
          account: document.getElementById("sidebar-account-email")?.textContent ?? "",
          pushed: saved.synced === true,
          ...(fixture.transfer ? await transfer() : {}),
        });
        return;
      }
      if (visible("auth-overlay") && visible("auth-step-email") && !seen.codeTyped) {
        await signIn();
      }
      await sleep(200);
    }
    finish({ timedOut: true, text: document.body.innerText.slice(0, 500) });
  }

  run().catch((error) => finish({ error: String(error) }));
})();
