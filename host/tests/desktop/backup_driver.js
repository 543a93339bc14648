// Runs in every start page of the real application in the host's main window (test mode with a
// driver) and takes it through backups the way a person would, one phase per host run (named in
// fixture.json): "first" signs in, writes notes, lets the start make the daily copy, creates a
// backup and restores it; "offer" starts without notes and answers the offer of the daily copy;
// "other" signs another account in on the same computer. The page reloads along the way, so what
// was seen is kept in session storage.
(() => {
  const state = JSON.parse(sessionStorage.getItem("driver-state") || '{"step":"start","seen":{}}');
  const seen = state.seen;
  const keep = () => sessionStorage.setItem("driver-state", JSON.stringify(state));
  const note = (name, value) => {
    seen[name] = value;
    keep();
  };
  const { sleep, visible } = driverKit;
  const $ = (selector) => document.querySelector(selector);
  const finish = (extra = {}) => driverKit.answer({ ...seen, ...extra });
  const ready = () => performance.getEntriesByName("velora:ready").length > 0;
  const offerShown = () => Boolean($(".confirm-card"));
  const sectionNames = () =>
    [...document.querySelectorAll("#nav-sections [data-section-id]")].map((b) => b.title);
  const reload = (step) => {
    state.step = step;
    keep();
    location.reload();
  };

  // A system message would wait for a person; it is recorded instead.
  window.alert = (message) => note("alerts", [...(seen.alerts ?? []), String(message)]);

  async function waitFor(check, what, ms = 30000) {
    const started = Date.now();
    for (;;) {
      const value = check();
      if (value) return value;
      if (Date.now() - started > ms) throw new Error(`timed out waiting for ${what}`);
      await sleep(100);
    }
  }

  async function menu(id) {
    $("#btn-sidebar-more").click();
    await sleep(50);
    document.getElementById(id).click();
  }

  async function restoreShownBackup() {
    await waitFor(() => visible("restore-modal"), "the restore window");
    const summary = $("#restore-summary").textContent;
    $("#restore-confirm").click();
    await waitFor(() => !visible("restore-modal"), "the restore");
    return summary;
  }

  const phases = {
    async first(fixture) {
      if (state.step === "start") {
        await sleep(2500);
        note("offeredWithoutBackups", offerShown());
        await window.api.save("sections", fixture.notebook);
        return reload("seeded");
      }
      // Started with notes: the start makes the day's copy.
      const uid = window.api.getActiveUid();
      await waitFor(() => localStorage.getItem(`velora_last_auto_backup:${uid}`), "the daily copy");
      note("uid", uid);
      note("sections", sectionNames());

      await menu("btn-export-backup");
      const toast = await waitFor(() => $("#toast-container .toast-success"), "the backup toast");
      note("exportToast", [
        toast.querySelector(".toast-title").textContent,
        toast.querySelector(".toast-detail").textContent,
      ]);
      await menu("btn-import-backup");
      note("summary", await restoreShownBackup());
      note("merged", sectionNames());
      // The account starts over without notes; the daily copy stays in the backups folder.
      await window.api.save("sections", { sections: [] });
      return finish();
    },

    async offer() {
      const uid = window.api.getActiveUid();
      if (state.step === "start") {
        const card = await waitFor(() => $(".confirm-card"), "the offer", 15000);
        note("offer", {
          title: card.querySelector(".confirm-title").textContent,
          message: card.querySelector(".confirm-message").textContent,
          detail: card.querySelector(".confirm-detail").textContent,
        });
        card.querySelector(".confirm-ok").click();
        note("summary", await restoreShownBackup());
        note("restored", sectionNames());
        note("marked", localStorage.getItem(`velora_migration_offered:${uid}`) !== null);
        // Without notes again, the next start would qualify but for the mark.
        await window.api.save("sections", { sections: [] });
        return reload("again");
      }
      await sleep(3000);
      note("offeredAgain", offerShown());
      return finish();
    },

    async other() {
      await sleep(3000);
      note("offered", offerShown());
      const found = await window.veloraNative.findBackups();
      note(
        "listed",
        found.backups.map((b) => b.name),
      );
      note("marked", localStorage.getItem(`velora_migration_offered:${window.api.getActiveUid()}`));
      return finish();
    },
  };

  async function run() {
    const fixture = await (await fetch("/__test__/fixture.json")).json();
    while (!ready()) {
      if (visible("auth-overlay") && visible("auth-step-email") && !seen.codeTyped) {
        await driverKit.signInWithCode(fixture.email, () => note("codeTyped", true));
      }
      await sleep(200);
    }
    await phases[fixture.phase](fixture);
  }

  const watchdog = setTimeout(
    () => finish({ timedOut: document.body.innerText.slice(0, 400) }),
    80000,
  );
  run().catch((error) => {
    clearTimeout(watchdog);
    finish({ error: String(error) });
  });
})();
