// What the page drivers share. The runners put it in front of a driver in the one user script the
// host injects (see install_driver in run_desktop_tests.py), so a driver uses `driverKit` as given.
const driverKit = (() => {
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const visible = (id) => {
    const element = document.getElementById(id);
    return Boolean(element && !element.hidden && element.getClientRects().length > 0);
  };
  const type = (id, text) => {
    const field = document.getElementById(id);
    field.focus();
    document.execCommand("insertText", false, text);
  };
  const answer = (value) =>
    window.webkit.messageHandlers.veloraTest.postMessage(JSON.stringify(value));

  /** What was seen, kept in session storage: the page reloads after signing in. */
  function seenAcrossReloads() {
    const seen = JSON.parse(sessionStorage.getItem("driver-seen") || "{}");
    const note = (name, value = true) => {
      seen[name] = value;
      sessionStorage.setItem("driver-seen", JSON.stringify(seen));
    };
    return { seen, note };
  }

  /**
   * On the sign-in card: asks a code for `email`, types the one the test hands over as
   * /__test__/code.txt, calls `codeTyped()` and confirms.
   */
  async function signInWithCode(email, codeTyped) {
    type("auth-email", email);
    document.getElementById("auth-send").click();
    for (;;) {
      const reply = await fetch("/__test__/code.txt", { cache: "no-store" });
      if (reply.ok) {
        type("auth-code", (await reply.text()).trim());
        break;
      }
      await sleep(200);
    }
    codeTyped();
    document.getElementById("auth-verify").click();
  }

  return { sleep, visible, answer, seenAcrossReloads, signInWithCode };
})();
