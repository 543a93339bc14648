// Runs in every start page of the real application in the host's main window (test mode with a
// driver): signs in with the code the test hands over, reports when the empty workspace shows and
// whether a value saved there reaches the backend.
// The page reloads after signing in, so what was seen before is kept in session storage.
(() => {
  const seen = JSON.parse(sessionStorage.getItem("driver-seen") || "{}");
  const note = (name, value = true) => {
    seen[name] = value;
    sessionStorage.setItem("driver-seen", JSON.stringify(seen));
  };
  const visible = (id) => {
    const element = document.getElementById(id);
    return Boolean(element && !element.hidden && element.getClientRects().length > 0);
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const finish = (extra = {}) =>
    window.webkit.messageHandlers.veloraTest.postMessage(
      JSON.stringify({
        ...seen,
        ...extra,
        bridge: window.veloraNative ? Object.keys(window.veloraNative).length : 0,
        platform: window.api?.platform ?? null,
      }),
    );
  const type = (id, text) => {
    const field = document.getElementById(id);
    field.focus();
    document.execCommand("insertText", false, text);
  };

  async function signIn() {
    const fixture = await (await fetch("/__test__/fixture.json")).json();
    note("signInCard");
    type("auth-email", fixture.email);
    document.getElementById("auth-send").click();
    for (;;) {
      const answer = await fetch("/__test__/code.txt", { cache: "no-store" });
      if (answer.ok) {
        type("auth-code", (await answer.text()).trim());
        break;
      }
      await sleep(200);
    }
    note("codeTyped");
    document.getElementById("auth-verify").click();
  }

  async function run() {
    const started = Date.now();
    while (Date.now() - started < 30000) {
      if (visible("sections-empty-view")) {
        const saved = await window.api.save("sections", { sections: [] });
        finish({
          emptyWorkspace: true,
          account: document.getElementById("sidebar-account-email")?.textContent ?? "",
          pushed: saved.synced === true,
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
