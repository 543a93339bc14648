#!/usr/bin/env python3
"""The main window's own rules, each in a short run of the real host under Xvfb in its test mode.

- Closing lets the page write what it has not saved yet: the host asks `veloraBeforeClose` and
  waits for it, at most 3 s, whether it resolves, rejects or never answers.
- Only the top frame's page reaches the commands: frames of every kind find no channel.
- A sign-in window sent to one of the app's own pages ends the sign-in as cancelled.

    run_window_test.py --binary build/bin/velora
"""

import argparse
import http.server
import json
import os
import shutil
import ssl
import sys
import tempfile
import threading
import time
import unittest

from run_desktop_tests import (SignInSite, make_certificate, prepare_home, read_json,
                               run_in_own_session, write)

ARGS = None

PAGE = """<!doctype html>
<html lang="tr"><head><meta charset="utf-8"><title>Velora</title></head>
<body><script type="module" src="case.js"></script></body></html>
"""

# Each case posts its answers on the test channel; the host then closes the window as a user
# would. What the page posts later, while the window waits for it, replaces those answers.
ANSWER = "const answer = (value) => window.webkit.messageHandlers.veloraTest.postMessage(JSON.stringify(value));\n"

BEFORE_CLOSE = {
    "writes": """
window.veloraBeforeClose = async () => {
  await new Promise((resolve) => setTimeout(resolve, 1000));
  answer({ phase: "written" });
};
answer({ phase: "typed" });
""",
    "rejects": """
window.veloraBeforeClose = async () => {
  answer({ phase: "asked" });
  throw new Error("device store unavailable");
};
answer({ phase: "typed" });
""",
    "never answers": """
window.veloraBeforeClose = () => {
  answer({ phase: "asked" });
  return new Promise(() => {});
};
answer({ phase: "typed" });
""",
    "missing": """
answer({ phase: "typed" });
""",
}

# What a frame's own script finds, told to the top page (the page policy keeps inline scripts
# out, frames included).
PROBE = """
const posted = (() => {
  try {
    window.webkit.messageHandlers.velora.postMessage('{"command":"confirm","args":{}}');
    return "posted";
  } catch {
    return "refused";
  }
})();
parent.postMessage({ channel: typeof window.webkit?.messageHandlers?.velora,
  shell: typeof window.veloraShell, posted }, "*");
"""

FRAMES = """
const probe = `<script src="velora-app://app/__test__/probe.js"><\\/script>`;
const framed = (setup) =>
  new Promise((resolve) => {
    const frame = document.createElement("iframe");
    const timer = setTimeout(() => resolve("no answer"), 5000);
    window.addEventListener("message", function got(event) {
      if (event.source !== frame.contentWindow) return;
      window.removeEventListener("message", got);
      clearTimeout(timer);
      resolve(event.data);
    });
    setup(frame);
    document.body.append(frame);
  });
const results = {
  top: { channel: typeof window.webkit?.messageHandlers?.velora, shell: typeof window.veloraShell },
  srcdoc: await framed((f) => (f.srcdoc = probe)),
  sandboxed: await framed((f) => {
    f.sandbox = "allow-scripts";
    f.srcdoc = probe;
  }),
  blob: await framed((f) => (f.src = URL.createObjectURL(new Blob([probe], { type: "text/html" })))),
  page: await framed((f) => (f.src = "/__test__/framed.html")),
};
// The top page's own call still works (and is the only one the scripted dialogs see).
results.topConfirm = await window.veloraShell.invoke("confirm", { opts: { title: "Üst" } });
answer(results);
"""


SIGN_IN_TO_APP = """
const site = await (await fetch("site.txt")).text();
answer(await window.veloraShell.invoke("google_sign_in", { url: site + "/start/app" }));
"""


class SiteSendingToTheApp(SignInSite):
    """A provider that sends the window back to the app's own start page."""

    def do_GET(self):
        if self.path == "/start/app":
            self.redirect("velora-app://app/index.html")
        else:
            super().do_GET()


class MainWindow(unittest.TestCase):
    def run_case(self, script, timeout=60, prepare=None):
        """The host on a page running `script`; gives (answers, seconds from the last answer to the
        host's exit, data root)."""
        root = tempfile.mkdtemp(prefix="velora-window-")
        self.addCleanup(shutil.rmtree, root, True)
        _, env = prepare_home(root)
        test_dir = os.path.join(root, "test")
        write(os.path.join(test_dir, "page.html"), PAGE)
        write(os.path.join(test_dir, "case.js"), ANSWER + script)
        write(os.path.join(test_dir, "probe.js"), PROBE)
        write(os.path.join(test_dir, "framed.html"), '<!doctype html><script src="probe.js"></script>')
        write(os.path.join(test_dir, "dialogs.json"), json.dumps([{"confirm": True}]))
        if prepare:
            prepare(test_dir, env)
        host = run_in_own_session(
            ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", ARGS.binary, "--test", test_dir],
            env, timeout)
        ended = time.time()
        log = host.stdout + host.stderr
        self.assertEqual(host.returncode, 0, log)
        answers_file = os.path.join(test_dir, "answers.json")
        answers = read_json(answers_file, None)
        self.assertIsNotNone(answers, log)
        return answers, ended - os.path.getmtime(answers_file), os.path.join(
            env["XDG_DATA_HOME"], "Velora"), test_dir

    def test_closing_waits_for_the_pages_pending_save(self):
        answers, _, data_root, _ = self.run_case(BEFORE_CLOSE["writes"])
        # Written a second after the close was asked for, and the window waited for it.
        self.assertEqual(answers, {"phase": "written"})
        self.assertTrue(os.path.exists(os.path.join(data_root, "window-state.json")))

    def test_closing_is_bounded_whatever_the_page_answers(self):
        for case, phase, least, most in [
            ("rejects", "asked", 0.0, 2.0),
            ("never answers", "asked", 2.0, 8.0),
            ("missing", "typed", 0.0, 2.0),
        ]:
            with self.subTest(case):
                answers, waited, data_root, _ = self.run_case(BEFORE_CLOSE[case])
                self.assertEqual(answers, {"phase": phase})
                self.assertGreaterEqual(waited, least)
                self.assertLess(waited, most)
                self.assertTrue(os.path.exists(os.path.join(data_root, "window-state.json")))

    def test_only_the_top_frame_reaches_the_commands(self):
        answers, _, _, test_dir = self.run_case(FRAMES)
        # The page's world has the shell but not the channel behind it.
        self.assertEqual(answers["top"], {"channel": "undefined", "shell": "object"})
        for frame in ("srcdoc", "sandboxed", "blob", "page"):
            self.assertEqual(answers[frame]["channel"], "undefined", (frame, answers))
            self.assertEqual(answers[frame]["shell"], "undefined", (frame, answers))
            self.assertEqual(answers[frame]["posted"], "refused", (frame, answers))
        self.assertEqual(answers["topConfirm"], True)
        requests = read_json(os.path.join(test_dir, "dialog-requests.json"), [])
        self.assertEqual([r["title"] for r in requests], ["Üst"])

    def test_a_sign_in_sent_to_the_apps_pages_is_cancelled(self):
        site = None

        def prepare(test_dir, env):
            nonlocal site
            cert, key = make_certificate(test_dir)
            site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SiteSendingToTheApp)
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert, key)
            site.socket = context.wrap_socket(site.socket, server_side=True)
            threading.Thread(target=site.serve_forever, daemon=True).start()
            base = "https://127.0.0.1:%d" % site.server_address[1]
            write(os.path.join(test_dir, "site.txt"), base)
            env["VELORA_BACKEND_URL"] = "http://127.0.0.1:9"
            env["VELORA_PUBLISHABLE_KEY"] = "sb_publishable_test"
            env["VELORA_OAUTH_REDIRECT"] = base + "/callback"

        try:
            answers, _, _, _ = self.run_case(SIGN_IN_TO_APP, prepare=prepare)
        finally:
            if site:
                site.shutdown()
        # The app then says "Giriş iptal edildi", as for a window the user closed.
        self.assertEqual(answers, {"ok": False, "canceled": True})


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
