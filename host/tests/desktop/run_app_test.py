#!/usr/bin/env python3
"""The real application in the desktop host under Xvfb, against a real velora-server.

velora-server with a fresh data folder, then `velora --test` with a driver: the host loads its
built-in start page, the sign-in card appears, the code from the server's outbox (handed to the
driver as code.txt) signs in, and the empty workspace appears (app_driver.js); or, after that,
dictation into a note with WebKit's stand-in microphone, granted or refused (dictation_driver.js).

    run_app_test.py --binary build/bin/velora --server build/bin/velora-server
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from run_desktop_tests import prepare_home, read_json, write

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
EMAIL = "masaustu@example.com"


def start_server(data):
    server = subprocess.Popen(
        [ARGS.server, "--listen", "127.0.0.1:0", "--data", data],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in server.stderr:
        found = re.search(r"listening on (http://\S+)", line)
        if found:
            threading.Thread(target=server.stderr.read, daemon=True).start()
            return server, found.group(1)
    raise RuntimeError("velora-server did not start")


def hand_over_code(outbox, test_dir, stop):
    """Writes the sign-in code of the first mail to EMAIL into the test folder."""
    while not stop.is_set():
        for name in sorted(os.listdir(outbox)) if os.path.isdir(outbox) else []:
            with open(os.path.join(outbox, name), encoding="utf-8") as f:
                mail = f.read()
            code = re.search(r"^\s+(\d{6})\s*$", mail, re.M)
            if EMAIL in mail and code:
                write(os.path.join(test_dir, "code.txt"), code.group(1))
                return
        time.sleep(0.1)


def run_application(driver, timeout, test_files=()):
    """Runs the host with `driver` against a fresh server; answers (answers, host log)."""
    root = tempfile.mkdtemp(prefix="velora-app-")
    server = None
    stop = threading.Event()
    try:
        _, env = prepare_home(root)
        data = os.path.join(root, "server")
        server, url = start_server(data)
        with open(os.path.join(data, "publishable_key")) as f:
            env["VELORA_BACKEND_URL"] = url
            env["VELORA_PUBLISHABLE_KEY"] = f.read().strip()
        test_dir = os.path.join(root, "test")
        os.makedirs(test_dir)
        shutil.copy(os.path.join(HERE, driver), os.path.join(test_dir, "driver.js"))
        write(os.path.join(test_dir, "fixture.json"), json.dumps({"email": EMAIL}))
        for name in test_files:
            write(os.path.join(test_dir, name), "")
        watcher = threading.Thread(
            target=hand_over_code, args=(os.path.join(data, "outbox"), test_dir, stop), daemon=True)
        watcher.start()

        host = subprocess.run(
            ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", ARGS.binary, "--test", test_dir],
            env=env, capture_output=True, text=True, timeout=timeout)
        return read_json(os.path.join(test_dir, "answers.json"), None), host.stdout + host.stderr
    finally:
        stop.set()
        if server:
            server.terminate()
            server.wait(timeout=10)
            server.stderr.close()
        shutil.rmtree(root, ignore_errors=True)


class RealApplication(unittest.TestCase):
    def test_sign_in_with_a_code_reaches_the_empty_workspace_and_saves(self):
        answers, log = run_application("app_driver.js", 50)
        self.assertIsNotNone(answers, "no answers; host log:\n" + log)
        self.assertEqual(answers.get("emptyWorkspace"), True, "%s\n%s" % (answers, log))
        self.assertTrue(answers.get("signInCard"), answers)
        self.assertTrue(answers.get("codeTyped"), answers)
        self.assertEqual(answers["account"], EMAIL)
        # The page reached the host through the bridge, and the host served its config.js.
        self.assertEqual(answers["bridge"], 14)
        self.assertEqual(answers["platform"], "desktop")
        # Uploads leave the page from a worker; the web view lets it reach the backend.
        self.assertTrue(answers.get("pushed"), answers)

    def test_dictation_records_in_the_host_and_the_text_reaches_the_note(self):
        answers, log = run_application("dictation_driver.js", 240)
        self.assertIsNotNone(answers, "no answers; host log:\n" + log)
        self.assertTrue(answers.get("workspace"), "%s\n%s" % (answers, log))
        # Threads only where the page is cross-origin isolated and shares memory (WebKitGTK 2.50
        # gives neither to its custom schemes; the built-in files carry the headers that ask).
        isolated = answers["isolated"] and answers["sharedMemory"]
        self.assertEqual(answers["threads"] > 1, isolated, answers)
        self.assertIn("audio/mp4", answers["recordingTypes"], answers)
        # The model came from the host's own files, and two seconds of recording reached the worker.
        self.assertEqual(answers["downloadError"], "", answers)
        self.assertEqual(len(answers["handedSeconds"]), 1, answers)
        self.assertTrue(1.0 <= answers["handedSeconds"][0] <= 6.0, answers)
        self.assertEqual(answers["error"], "", answers)
        self.assertNotEqual(answers["text"], "", answers)
        self.assertRegex(answers["hint"], r"^\(\d+,\d sn ses · \d+,\d sn’de çözüldü\)$")
        self.assertEqual(answers["note"], "Önce" + answers["text"], answers)

    def test_a_refused_microphone_says_so_in_the_panel(self):
        answers, log = run_application("dictation_driver.js", 240, ["refuse-microphone"])
        self.assertIsNotNone(answers, "no answers; host log:\n" + log)
        self.assertEqual(
            answers.get("error"),
            "Mikrofon izni verilmedi. Tarayıcı/uygulama ayarlarından Velora için mikrofon iznini aç.",
            "%s\n%s" % (answers, log))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--server", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
