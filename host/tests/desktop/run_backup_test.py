#!/usr/bin/env python3
"""Backups in the real application in the desktop host under Xvfb, against a real velora-server.

Three host runs on one computer (one home folder), driven by backup_driver.js:
  first: an account signs in, writes notes, restarts (the start writes the daily copy), creates a
         backup through the save dialog and restores it through the open dialog (merge);
  offer: the same account starts without notes and is offered its daily copy once;
  other: the web view's storage is wiped and a second account signs in: the first account's daily
         copy lies in the backups folder and is never offered to it.

    run_backup_test.py --binary build/bin/velora --server build/bin/velora-server
"""

import argparse
import datetime
import glob
import json
import os
import shutil
import sys
import tempfile
import threading
import unittest

from run_app_test import hand_over_code, start_server
from run_desktop_tests import (install_driver, prepare_home, read_json, run_in_own_session,
                               use_desktop_language, write)

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
RUN = {}
OWNER = "sahip@example.com"
OTHER = "baska@example.com"


def note(note_id, title):
    return {"id": note_id, "title": title, "content": "<p>%s</p>" % title, "images": [],
            "createdAt": 1700000000000, "updatedAt": 1700000000000}


NOTEBOOK = {"sections": [
    {"id": "s_1", "name": "Dersler", "structure": "flat", "type": "list", "icon": "📚",
     "color": "#4f9dff", "sortOrder": 0, "hidden": False,
     "items": [note("i_1", "Fizik"), note("i_2", "Kimya")],
     "createdAt": 1700000000000, "updatedAt": 1700000000000},
    {"id": "s_2", "name": "Günlük", "structure": "flat", "type": "list", "icon": "✍️",
     "color": "#ff6126", "sortOrder": 1, "hidden": False, "items": [note("i_3", "Pazartesi")],
     "createdAt": 1700000000000, "updatedAt": 1700000000000},
]}


def run_phase(phase, email, env, root, data, dialogs=()):
    """One host run of the driver; gives its answers and the dialogs it asked for."""
    test_dir = os.path.join(root, "test-" + phase)
    os.makedirs(test_dir)
    install_driver(test_dir, os.path.join(HERE, "backup_driver.js"))
    write(os.path.join(test_dir, "fixture.json"),
          json.dumps({"phase": phase, "email": email, "notebook": NOTEBOOK}))
    write(os.path.join(test_dir, "dialogs.json"), json.dumps(list(dialogs)))
    stop = threading.Event()
    threading.Thread(target=hand_over_code,
                     args=(os.path.join(data, "outbox"), test_dir, email, stop), daemon=True).start()
    try:
        host = run_in_own_session(
            ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", ARGS.binary, "--test", test_dir],
            env, 150)
    finally:
        stop.set()
    return {
        "answers": read_json(os.path.join(test_dir, "answers.json"), None),
        "dialogs": read_json(os.path.join(test_dir, "dialog-requests.json"), []),
        "log": host.stdout + host.stderr,
    }


def setUpModule():
    root = tempfile.mkdtemp(prefix="velora-backup-")
    RUN["root"] = root
    home, env = prepare_home(root)
    use_desktop_language(env)
    data = os.path.join(root, "server")
    server, url = start_server(ARGS.server, data)
    RUN["server"] = server
    with open(os.path.join(data, "publishable_key")) as f:
        env["VELORA_BACKEND_URL"] = url
        env["VELORA_PUBLISHABLE_KEY"] = f.read().strip()
    # Kept out of Downloads and Desktop, so that no manual backup is offered to anyone.
    manual = os.path.join(home, "Documents", "velora-yedek-elle.json")
    os.makedirs(os.path.dirname(manual))
    RUN.update(home=home, manual=manual,
               backups=os.path.join(env["XDG_DATA_HOME"], "Velora", "backups"))

    RUN["first"] = run_phase("first", OWNER, env, root, data,
                             [{"path": manual}, {"path": manual}])
    RUN["files_after_first"] = sorted(os.listdir(RUN["backups"])) if os.path.isdir(RUN["backups"]) else []
    RUN["offer"] = run_phase("offer", OWNER, env, root, data)
    # Another person's account on the same computer: the web view starts with nothing stored.
    shutil.rmtree(os.path.join(env["XDG_DATA_HOME"], "com.velora.desktop"), ignore_errors=True)
    RUN["other"] = run_phase("other", OTHER, env, root, data)


def tearDownModule():
    server = RUN.get("server")
    if server:
        server.terminate()
        server.wait(timeout=10)
        server.stderr.close()
    shutil.rmtree(RUN["root"], ignore_errors=True)


class Backups(unittest.TestCase):
    def answers(self, phase):
        run = RUN[phase]
        answers = run["answers"]
        self.assertIsNotNone(answers, "no answers; host log:\n" + run["log"])
        self.assertNotIn("error", answers, "%s\n%s" % (answers, run["log"]))
        self.assertNotIn("timedOut", answers, "%s\n%s" % (answers, run["log"]))
        return answers

    def test_start_writes_the_daily_copy_of_the_account(self):
        answers = self.answers("first")
        self.assertIs(answers["offeredWithoutBackups"], False)
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        name = "velora-oto-%s-%s.json" % (answers["uid"], today)
        self.assertEqual(RUN["files_after_first"], [name])
        with open(os.path.join(RUN["backups"], name), encoding="utf-8") as f:
            text = f.read()
        copy = json.loads(text)
        self.assertEqual(list(copy), ["velora_version", "exported_at", "account_uid", "sections", "settings"])
        self.assertEqual(copy["account_uid"], answers["uid"])
        self.assertEqual(copy["sections"], NOTEBOOK["sections"])
        self.assertNotIn("\n", text, "daily copies are compact")

    def test_backup_through_the_save_dialog_and_restore_through_the_open_dialog(self):
        answers = self.answers("first")
        dialogs = RUN["first"]["dialogs"]
        self.assertEqual([d["kind"] for d in dialogs], ["save", "open"])
        self.assertEqual(dialogs[0]["title"], "Yedek Oluştur")
        self.assertRegex(dialogs[0]["proposedName"], r"^velora-yedek-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.json$")
        self.assertEqual(dialogs[1]["title"], "Yedekten Geri Yükle")
        self.assertEqual(answers["exportToast"], ["Yedek oluşturuldu", RUN["manual"]])
        with open(RUN["manual"], encoding="utf-8") as f:
            text = f.read()
        backup = json.loads(text)
        self.assertTrue(text.startswith('{\n  "velora_version": "1.0.0",\n  "exported_at": "'))
        self.assertNotIn("account_uid", backup)
        self.assertEqual(backup["sections"], NOTEBOOK["sections"])
        self.assertTrue(answers["summary"].startswith("Yedekte 2 bölüm · 3 not · velora-yedek-elle.json · "),
                        answers["summary"])
        self.assertEqual(answers["sections"], ["Dersler", "Günlük"])
        self.assertEqual(answers["merged"], ["Dersler", "Günlük", "Dersler (2)", "Günlük (2)"])
        self.assertNotIn("alerts", answers)

    def test_the_owner_is_offered_its_daily_copy_once(self):
        first = self.answers("first")
        answers = self.answers("offer")
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        self.assertEqual(answers["offer"], {
            "title": "Eski yedeğin bulundu",
            "message": "velora-oto-%s-%s.json bu bilgisayarda duruyor." % (first["uid"], today),
            "detail": "Notların yeni sürüme aktarılsın mı? Daha sonra Ayarlar → Yedekten geri yükle ile de aktarabilirsin.",
        })
        self.assertTrue(answers["summary"].startswith("Yedekte 2 bölüm · 3 not · velora-oto-"), answers["summary"])
        self.assertEqual(answers["restored"], ["Dersler", "Günlük"])
        self.assertIs(answers["marked"], True)
        self.assertIs(answers["offeredAgain"], False)
        self.assertEqual(RUN["offer"]["dialogs"], [], "a path from the list is read without a dialog")

    def test_another_account_is_never_offered_the_owners_copy(self):
        first = self.answers("first")
        answers = self.answers("other")
        self.assertIn("velora-oto-%s-" % first["uid"], " ".join(answers["listed"]))
        self.assertIs(answers["offered"], False)
        self.assertIsNone(answers["marked"])
        # The other account had no notes, so the start made no copy for it.
        self.assertEqual(len(glob.glob(os.path.join(RUN["backups"], "velora-oto-*.json"))), 1)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--server", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
