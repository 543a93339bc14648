// Runs in every start page of the installed application (test mode with a driver), with no
// backend configured: reads the sign-in card's hint line, opens its outbox link, signs in with
// the code the test reads from the local server's outbox, and reports the empty workspace.
(() => {
  const { seen, note } = driverKit.seenAcrossReloads();
  const { sleep, visible } = driverKit;
  const finish = (extra = {}) => driverKit.answer({ ...seen, ...extra });

  async function signIn() {
    const fixture = await (await fetch("/__test__/fixture.json")).json();
    const hint = document.querySelector("#auth-step-email .auth-help");
    const link = hint.querySelector("a");
    note("hint", hint.textContent);
    note("outboxLink", link ? link.href : "");
    link?.click();
    await driverKit.signInWithCode(fixture.email, () => note("codeTyped"));
  }

  async function run() {
    const started = Date.now();
    while (Date.now() - started < 60000) {
      if (visible("sections-empty-view")) {
        finish({
          emptyWorkspace: true,
          account: document.getElementById("sidebar-account-email")?.textContent ?? "",
        });
        return;
      }
      if (visible("auth-overlay") && visible("auth-step-email") && !seen.codeTyped) {
        note("signInCard");
        await signIn();
      }
      await sleep(200);
    }
    finish({ timedOut: true, text: document.body.innerText.slice(0, 500) });
  }

  run().catch((error) => finish({ error: String(error) }));
})();
