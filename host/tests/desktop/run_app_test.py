#!/usr/bin/env python3
"""The real application in the desktop host under Xvfb, against a real velora-server.

velora-server with a fresh data folder, then `velora --test` with app_driver.js: the host loads
its built-in start page, the sign-in card appears, the code from the server's outbox (handed to
the driver as code.txt) signs in, and the empty workspace appears. Further runs, on a Turkish
desktop: a note exported from the editor's menu through the scripted save dialogs and a link in
it clicked (app_driver.js); dictation into a note with WebKit's stand-in microphone, granted or
refused, and with a real capture device: a PulseAudio server of the test's own whose null sink
plays espeak-ng's speech, its monitor the microphone (dictation_driver.js).

    run_app_test.py --binary build/bin/velora --server build/bin/velora-server
"""

import argparse
import base64
import contextlib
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

from run_desktop_tests import (install_driver, prepare_home, read, read_json, run_in_own_session,
                               use_desktop_language, write)

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
EMAIL = "masaustu@example.com"


def start_server(binary, data):
    server = subprocess.Popen(
        [binary, "--listen", "127.0.0.1:0", "--data", data],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in server.stderr:
        found = re.search(r"listening on (http://\S+)", line)
        if found:
            threading.Thread(target=server.stderr.read, daemon=True).start()
            return server, found.group(1)
    raise RuntimeError("velora-server did not start")


def hand_over_code(outbox, test_dir, email, stop):
    """Writes the sign-in code of the first mail to `email` into the test folder."""
    while not stop.is_set():
        for name in sorted(os.listdir(outbox)) if os.path.isdir(outbox) else []:
            with open(os.path.join(outbox, name), encoding="utf-8") as f:
                mail = f.read()
            code = re.search(r"^\s+(\d{6})\s*$", mail, re.M)
            if email in mail and code:
                write(os.path.join(test_dir, "code.txt"), code.group(1))
                return
        time.sleep(0.1)


@contextlib.contextmanager
def speaking_microphone(env, speech):
    """A PulseAudio server for the test's session (none runs on a test machine) whose only
    microphone is the monitor of a null sink playing `speech` over and over."""
    server = subprocess.Popen(
        ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--log-target=stderr",
         "--load=module-native-protocol-unix",
         "--load=module-null-sink sink_name=velora_speaker",
         "--load=module-remap-source master=velora_speaker.monitor source_name=velora_microphone"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stop = threading.Event()
    player = None
    try:
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        subprocess.run(["pactl", "set-default-source", "velora_microphone"], env=env, check=True)

        def play():
            while not stop.is_set():
                subprocess.run(["paplay", "--device=velora_speaker", speech], env=env,
                               capture_output=True, timeout=60)

        player = threading.Thread(target=play, daemon=True)
        player.start()
        yield
    finally:
        stop.set()
        server.terminate()
        server.wait(timeout=10)
        if player:
            player.join(timeout=15)


class RealApplication(unittest.TestCase):
    def run_application(self, root, fixture=None, dialogs=None, lang=None, timeout=80,
                        driver="app_driver.js", test_files=(), modules=False, sound=None):
        """The host with `driver` against a fresh server; gives (answers, host log). With
        `modules` the page loads the application's modules one by one instead of the bundle, so
        that a driver's imports reach the instances the application runs on. `sound(env)`, a
        context manager, runs around the host (a sound server in its session)."""
        server = None
        stop = threading.Event()
        try:
            _, env = prepare_home(root)
            if lang:
                use_desktop_language(env, lang)
            data = os.path.join(root, "server")
            server, url = start_server(ARGS.server, data)
            with open(os.path.join(data, "publishable_key")) as f:
                env["VELORA_BACKEND_URL"] = url
                env["VELORA_PUBLISHABLE_KEY"] = f.read().strip()
            if modules:
                env["VELORA_MODULE_ENTRY"] = "1"
            test_dir = os.path.join(root, "test")
            os.makedirs(test_dir)
            install_driver(test_dir, os.path.join(HERE, driver))
            write(os.path.join(test_dir, "fixture.json"), json.dumps({"email": EMAIL, **(fixture or {})}))
            write(os.path.join(test_dir, "dialogs.json"), json.dumps(dialogs or []))
            for name in test_files:
                write(os.path.join(test_dir, name), "")
            watcher = threading.Thread(
                target=hand_over_code, args=(os.path.join(data, "outbox"), test_dir, EMAIL, stop),
                daemon=True)
            watcher.start()

            with sound(env) if sound else contextlib.nullcontext():
                host = run_in_own_session(
                    ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", ARGS.binary, "--test",
                     test_dir],
                    env, timeout)
            log = host.stdout + host.stderr
            answers = read_json(os.path.join(test_dir, "answers.json"), None)
            self.assertIsNotNone(answers, "no answers; host log:\n" + log)
            return answers, log
        finally:
            stop.set()
            if server:
                server.terminate()
                server.wait(timeout=10)
                server.stderr.close()

    def test_sign_in_with_a_code_reaches_the_empty_workspace_and_saves(self):
        root = tempfile.mkdtemp(prefix="velora-app-")
        try:
            answers, log = self.run_application(root)
            self.assertEqual(answers.get("emptyWorkspace"), True, "%s\n%s" % (answers, log))
            self.assertTrue(answers.get("signInCard"), answers)
            self.assertTrue(answers.get("codeTyped"), answers)
            self.assertEqual(answers["account"], EMAIL)
            # The page reached the host through the bridge, and the host served its config.js.
            self.assertEqual(answers["bridge"], 14)
            self.assertEqual(answers["platform"], "desktop")
            # Uploads leave the page from a worker; the web view lets it reach the backend.
            self.assertTrue(answers.get("pushed"), answers)
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def test_a_note_exported_and_its_link_opened_on_a_turkish_desktop(self):
        # GTK's own texts (the file printer's name among them) come in Turkish there.
        root = tempfile.mkdtemp(prefix="velora-app-tr-")
        try:
            out = os.path.join(root, "out")
            os.makedirs(out)
            paths = [os.path.join(out, name) for name in ("not.txt", "not.md", "not.pdf")]
            answers, log = self.run_application(
                root, {"transfer": True}, [{"path": p} for p in paths], "tr_TR.UTF-8", timeout=120,
                modules=True)
            self.assertEqual(answers.get("exports"), {
                "txt": {"ok": True, "filePath": paths[0]},
                "md": {"ok": True, "filePath": paths[1]},
                "pdf": {"ok": True, "filePath": paths[2]},
            }, "%s\n%s" % (answers, log))
            self.assertEqual(read(paths[0]), "\ufeffÇağrı listesi\nŞu üç iş: ığdır\nbağlantı")
            self.assertEqual(read(paths[1]), "\ufeff# Dışa aktarım\n\n## Çağrı listesi\n\nŞu **üç** iş: ığdır"
                             "\n\n[bağlantı](https://example.com/velora-bag)")
            text = subprocess.run(["pdftotext", paths[2], "-"], capture_output=True, text=True,
                                  check=True).stdout
            self.assertIn("Çağrı listesi", text)
            self.assertIn("Şu üç iş: ığdır", text)
            requests = read_json(os.path.join(root, "test", "dialog-requests.json"), [])
            self.assertEqual([r["proposedName"] for r in requests],
                             ["Dışa aktarım.txt", "Dışa aktarım.md", "Dışa aktarım.pdf"])
            # The link went to the desktop's opener; the main window kept the application.
            self.assertTrue(answers.get("linkStayed"), answers)
            opened_file = os.path.join(root, "opened.txt")
            for _ in range(50):
                if os.path.exists(opened_file):
                    break
                time.sleep(0.1)
            self.assertIn("https://example.com/velora-bag", read(opened_file).split())
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def test_dictation_records_in_the_host_and_the_text_reaches_the_note(self):
        root = tempfile.mkdtemp(prefix="velora-app-stt-")
        try:
            answers, log = self.run_application(
                root, lang="tr_TR.UTF-8", timeout=240, driver="dictation_driver.js", modules=True)
            seen = "%s\n%s" % (answers, log)
            self.assertTrue(answers.get("workspace"), seen)
            self.assertEqual(answers.get("downloadError"), "", seen)
            self.assertEqual(answers.get("error"), "", seen)
            # Threads only where the page is cross-origin isolated and shares memory (WebKitGTK 2.50
            # gives neither to its custom schemes; the built-in files carry the headers that ask).
            isolated = answers["isolated"] and answers["sharedMemory"]
            self.assertEqual(answers["threads"] > 1, isolated, answers)
            self.assertIn("audio/mp4", answers["recordingTypes"], answers)
            # The model came from the host's own files, and the recording reached the worker.
            self.assertEqual(len(answers.get("handedSeconds", [])), 1, seen)
            self.assertTrue(1.0 <= answers["handedSeconds"][0] <= 6.0, seen)
            self.assertNotEqual(answers["text"], "", answers)
            self.assertRegex(answers["hint"], r"^\(\d+,\d sn ses · \d+,\d sn’de çözüldü\)$")
            self.assertEqual(answers["note"], "Önce" + answers["text"], answers)
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def test_dictation_records_a_real_capture_device(self):
        # WebKitGTK's recorder delivers nothing from a real device; the panel's own capture of
        # the stream's samples is what reaches the worker then.
        root = tempfile.mkdtemp(prefix="velora-app-mic-")
        try:
            speech = os.path.join(root, "konusma.wav")
            subprocess.run(["espeak-ng", "-v", "tr", "-s", "160", "-w", speech,
                            "Bugün not defterime sesle birkaç cümle yazıyorum."], check=True)
            answers, log = self.run_application(
                root, {"keepSamples": True, "recordSeconds": 14}, lang="tr_TR.UTF-8", timeout=240,
                driver="dictation_driver.js", test_files=["real-microphone"], modules=True,
                sound=lambda env: speaking_microphone(env, speech))
            seen = "%s\n%s" % ({k: v for k, v in answers.items() if k != "handedAudio"}, log)
            self.assertEqual(answers.get("error"), "", seen)
            self.assertIn("handedAudio", answers, seen)
            samples = os.path.join(root, "handed.f32")
            with open(samples, "wb") as f:
                f.write(base64.b64decode(answers["handedAudio"]))
            match = json.loads(subprocess.run(
                ["node", os.path.join(HERE, "speech_match.mjs"), samples, speech],
                capture_output=True, text=True, check=True).stdout)
            # The fourteen seconds (give or take the device's start) at 16 000 samples a second:
            # the sentence comes round again once it and the player's restart are over.
            self.assertTrue(12.5 <= match["seconds"] <= 15.5, match)
            self.assertGreaterEqual(match["envelope"], 0.8, match)
            # The sound server resamples and, on a busy machine, drops or repeats a few blocks:
            # the wave itself matches only roughly (0.3-0.5 seen), noise or silence near 0.
            self.assertGreaterEqual(match["waveform"], 0.2, match)
            # Where the sentence comes round again is found only when the player's restart
            # falls cleanly (a busy machine blurs it); when found, it is right after the sentence.
            if match["periodSeconds"] is not None:
                self.assertTrue(0 <= match["periodSeconds"] - match["sentenceSeconds"] <= 0.5, match)
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def test_a_refused_microphone_says_so_in_the_panel(self):
        root = tempfile.mkdtemp(prefix="velora-app-stt-")
        try:
            answers, log = self.run_application(
                root, lang="tr_TR.UTF-8", timeout=240, driver="dictation_driver.js",
                test_files=["refuse-microphone"], modules=True)
            self.assertEqual(
                answers.get("error"),
                "Mikrofon izni verilmedi. Tarayıcı/uygulama ayarlarından Velora için mikrofon iznini"
                " aç.",
                "%s\n%s" % (answers, log))
        finally:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--server", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
