// Runs in every start page of the installed application (test mode with a driver), with no
// backend configured: reads the sign-in card's hint line, opens its outbox link, signs in with
// the code the test reads from the local server's outbox, and reports the empty workspace.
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
    window.webkit.messageHandlers.veloraTest.postMessage(JSON.stringify({ ...seen, ...extra }));
  const type = (id, text) => {
    const field = document.getElementById(id);
    field.focus();
    document.execCommand("insertText", false, text);
  };

  async function signIn() {
    const fixture = await (await fetch("/__test__/fixture.json")).json();
    const hint = document.querySelector("#auth-step-email .auth-help");
    const link = hint.querySelector("a");
    note("hint", hint.textContent);
    note("outboxLink", link ? link.href : "");
    link?.click();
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
