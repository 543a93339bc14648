#!/usr/bin/env python3
"""The real desktop host under Xvfb in its test mode.

A throwaway home (XDG folders, Downloads, Desktop, a default handler that records what the desktop
was asked to open), a local HTTPS site standing in for the sign-in provider, then `velora --test`
with page.js, which calls every command and hands the answers back. A second, short run checks
that a saved position off every monitor is not used.

    run_desktop_tests.py --binary build/bin/velora --ui build/ui
"""

import argparse
import http.server
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
RUN = {}

PAYLOAD_TEXT = json.dumps({"velora_version": "1.0.0", "sections": [{"id": "x"}], "settings": {}})


class SignInSite(http.server.BaseHTTPRequestHandler):
    """Provider pages: each /start/<case> ends the way a real provider might."""

    requests = []

    def log_message(self, *args):
        pass

    def send_page(self, body):
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        SignInSite.requests.append(self.path)
        path = urllib.parse.urlsplit(self.path).path
        if path == "/start/tokens":
            self.redirect("/probe")
        elif path == "/probe":
            # What a provider page can reach in the sign-in window, carried out in the fragment.
            self.send_page(
                "<!doctype html><script>"
                "const seen = [typeof window.veloraShell,"
                " typeof (window.webkit && window.webkit.messageHandlers"
                " && window.webkit.messageHandlers.velora)].join(',');"
                "location.replace('/callback#access_token=T1&refresh_token=R1&token_type=bearer&seen=' + seen);"
                "</script>"
            )
        elif path == "/start/error":
            self.redirect("/callback?error=access_denied&error_description=Kullan%C4%B1c%C4%B1+vazge%C3%A7ti")
        elif path == "/start/close":
            self.send_page("<!doctype html><p>Kapanıyor</p><script>window.close()</script>")
        elif path == "/start/elsewhere":
            self.redirect("/elsewhere?access_token=STOLEN")
        elif path == "/elsewhere":
            self.send_page(
                "<!doctype html><p>Ara sayfa</p><script>"
                "setTimeout(() => location.replace('/callback#access_token=GOOD&refresh_token=R2'), 50);"
                "</script>"
            )
        else:
            self.send_page("<!doctype html><p>Beklenmeyen sayfa</p>")


def make_certificate(folder):
    cert = os.path.join(folder, "tls-cert.pem")
    key = os.path.join(folder, "tls-key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
         "-keyout", key, "-out", cert],
        check=True, capture_output=True)
    return cert, key


def start_site(cert, key):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SignInSite)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def read_json(path, missing):
    return json.loads(read(path)) if os.path.exists(path) else missing


def write(path, data, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(data)


def install_driver(test_dir, driver):
    """`driver` (a path) as the test folder's driver.js, with driver_kit.js in front of it: the
    host injects that one file as the page's user script."""
    kit = read(os.path.join(os.path.dirname(os.path.abspath(__file__)), "driver_kit.js"))
    write(os.path.join(test_dir, "driver.js"), kit + "\n" + read(driver))


def use_desktop_language(env, lang="tr_TR.UTF-8"):
    """The interface follows the desktop's language; the tests that read its texts ask for one.

    Every locale variable goes: Python itself sets LC_CTYPE=C.UTF-8 for the programs it starts
    when LANG is unset, and the web view would take its language from that one."""
    for key in [k for k in env if k.startswith("LC_")]:
        del env[key]
    env.update({"LANG": lang, "LANGUAGE": lang.split(".")[0]})


def prepare_home(root):
    home = os.path.join(root, "home")
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
        "NO_AT_BRIDGE": "1",
        "GTK_USE_PORTAL": "0",
    })
    for key in ("VELORA_BACKEND_URL", "VELORA_PUBLISHABLE_KEY", "VELORA_OAUTH_REDIRECT", "VELORA_MODEL_HOST"):
        env.pop(key, None)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    write(os.path.join(env["XDG_CONFIG_HOME"], "user-dirs.dirs"),
          'XDG_DOWNLOAD_DIR="$HOME/Downloads"\nXDG_DESKTOP_DIR="$HOME/Desktop"\n')
    # The desktop's default handler for web links and folders records what it was given.
    opener = os.path.join(root, "record-open")
    write(opener, '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % os.path.join(root, "opened.txt"))
    os.chmod(opener, 0o755)
    write(os.path.join(env["XDG_DATA_HOME"], "applications", "velora-test-open.desktop"),
          "[Desktop Entry]\nType=Application\nName=Opener\nExec=%s %%u\n"
          "MimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;\n" % opener)
    write(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"),
          "[Default Applications]\nx-scheme-handler/http=velora-test-open.desktop\n"
          "x-scheme-handler/https=velora-test-open.desktop\ninode/directory=velora-test-open.desktop\n")
    return home, env


def run_in_own_session(command, env, timeout):
    """subprocess.run(capture_output, text) for the host under xvfb-run, in a session of its own:
    on a timeout the whole group goes (xvfb-run, Xvfb, the host and its web processes), not only
    xvfb-run, so nothing is left running after the test."""
    with subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, start_new_session=True) as proc:
        try:
            out, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            raise
    return subprocess.CompletedProcess(command, proc.returncode, out, err)


def run_host(test_dir, env, timeout=120):
    return run_in_own_session(
        ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", ARGS.binary, "--test", test_dir],
        env, timeout)


def setUpModule():
    root = tempfile.mkdtemp(prefix="velora-desktop-")
    RUN["root"] = root
    home, env = prepare_home(root)
    data_root = os.path.join(env["XDG_DATA_HOME"], "Velora")
    test_dir = os.path.join(root, "test")
    os.makedirs(test_dir)
    for name in ("page.html", "page.js"):
        shutil.copy(os.path.join(HERE, name), test_dir)

    cert, key = make_certificate(test_dir)
    site = start_site(cert, key)
    RUN["site"] = site
    site_base = "https://127.0.0.1:%d" % site.server_address[1]
    env["VELORA_BACKEND_URL"] = "http://127.0.0.1:9"
    env["VELORA_PUBLISHABLE_KEY"] = "sb_publishable_test"
    env["VELORA_OAUTH_REDIRECT"] = site_base + "/callback"

    # Fixtures.
    photo = os.path.join(home, "Pictures", "photo.JPG")
    write(photo, b"\x89PNG test", "wb")
    downloads_backup = os.path.join(home, "Downloads", "velora-yedek-2025-01-01T00-00-00.json")
    write(downloads_backup, PAYLOAD_TEXT)
    os.utime(downloads_backup, (1735689600, 1735689600))
    elsewhere_backup = os.path.join(home, "Documents", "velora-yedek-elsewhere.json")
    write(elsewhere_backup, "\ufeff" + PAYLOAD_TEXT)
    write(os.path.join(data_root, "data", "sections.json"), '{"sections":[{"id":"legacy"}]}')
    write(os.path.join(data_root, "window-state.json"),
          '{"x":40,"y":30,"width":1000,"height":700,"maximized":false}')
    os.makedirs(os.path.join(home, "Desktop"))
    outputs = os.path.join(root, "out")
    os.makedirs(outputs)
    RUN.update(home=home, data_root=data_root, outputs=outputs, photo=photo,
               downloads_backup=downloads_backup, elsewhere_backup=elsewhere_backup)

    write(os.path.join(test_dir, "fixture.json"), json.dumps({
        "downloadsBackup": downloads_backup,
        "elsewhereBackup": elsewhere_backup,
        "signInBase": site_base,
    }))
    write(os.path.join(test_dir, "dialogs.json"), json.dumps([
        {"path": photo},                                            # pick_image
        {"path": os.path.join(outputs, "yedek.json")},              # export_backup
        {"path": elsewhere_backup},                                 # import_backup (dialog)
        {"confirm": True},                                          # confirm
        {"path": os.path.join(outputs, "not.md")},                  # save_text_file
        {"path": os.path.join(outputs, "not.pdf")},                 # export_pdf
        {"path": os.path.join(outputs, "first.pdf")},               # export_pdf, two at once
        {"path": os.path.join(outputs, "second.pdf")},
        {"path": os.path.join(outputs, "guide.pdf")},               # save_guide_pdf, en
        {"path": os.path.join(outputs, "kilavuz.pdf")},             # tr
        {"path": os.path.join(outputs, "EN.pdf")},                  # "EN": not English
    ]))

    result = run_host(test_dir, env)
    RUN["log"] = result.stdout + result.stderr
    RUN["code"] = result.returncode
    answers_file = os.path.join(test_dir, "answers.json")
    RUN["answers"] = read_json(answers_file, None)
    RUN["dialogs"] = read_json(os.path.join(test_dir, "dialog-requests.json"), [])
    RUN["first_state"] = read(os.path.join(data_root, "window-state.json"))

    # Second run: a saved position that lies on no monitor.
    write(os.path.join(data_root, "window-state.json"), "[-5000,-5000,1000,700,false]")
    short_dir = os.path.join(root, "short")
    os.makedirs(short_dir)
    write(os.path.join(short_dir, "page.html"),
          '<!doctype html><script type="module" src="page.js"></script>')
    write(os.path.join(short_dir, "page.js"),
          "window.webkit.messageHandlers.veloraTest.postMessage("
          "JSON.stringify({size: [innerWidth, innerHeight]}));")
    short = run_host(short_dir, env)
    RUN["short_log"] = short.stdout + short.stderr
    RUN["short_state"] = read(os.path.join(data_root, "window-state.json"))

    # Third run: the data root cannot be created (a file stands in its place).
    shutil.rmtree(data_root)
    write(data_root, "not a folder")
    os.remove(os.path.join(short_dir, "answers.json"))
    blocked = run_host(short_dir, env)
    RUN["blocked_log"] = blocked.stdout + blocked.stderr
    RUN["blocked_answers"] = read_json(os.path.join(short_dir, "answers.json"), None)


def tearDownModule():
    RUN["site"].shutdown()
    RUN["site"].server_close()
    shutil.rmtree(RUN["root"], ignore_errors=True)


class DesktopHost(unittest.TestCase):
    def answer(self, name):
        self.assertIsNotNone(RUN["answers"], "no answers; host log:\n" + RUN["log"])
        step = RUN["answers"]["steps"][name]
        self.assertIn("value", step, "%s was rejected: %s" % (name, step))
        return step["value"]

    def rejection(self, name):
        self.assertIsNotNone(RUN["answers"], "no answers; host log:\n" + RUN["log"])
        step = RUN["answers"]["steps"][name]
        self.assertIn("rejected", step, "%s was not rejected: %s" % (name, step))
        return step["rejected"]

    def dialog(self, index):
        return RUN["dialogs"][index]

    def test_shell_interface_and_window(self):
        self.assertEqual(RUN["code"], 0, RUN["log"])
        self.assertEqual(RUN["answers"]["shellType"], "object")
        self.assertTrue(RUN["answers"]["shellFrozen"])
        self.assertEqual(RUN["answers"]["innerSize"], [1000, 700])

    def test_window_state_saved_on_close(self):
        # The first run opened at the saved place and size and wrote them back on close.
        self.assertEqual(RUN["first_state"], '{"x":40,"y":30,"width":1000,"height":700,"maximized":false}')
        # The second one was given a place on no monitor and opened at the default place.
        self.assertEqual(RUN["short_state"].count("-5000"), 0, RUN["short_state"])
        state = json.loads(RUN["short_state"])
        self.assertEqual([state["width"], state["height"], state["maximized"]], [1000, 700, False])

    def test_unusable_data_root_is_reported_and_the_window_still_opens(self):
        self.assertIn("[velora] veri klasörü hazırlanamadı: " + RUN["data_root"] + ": ",
                      RUN["blocked_log"])
        self.assertIsNotNone(RUN["blocked_answers"], RUN["blocked_log"])

    def test_built_in_files_carry_type_and_policy(self):
        config = self.answer("config")
        self.assertEqual(config["status"], 200)
        self.assertEqual(config["contentType"], "text/javascript; charset=utf-8")
        self.assertIn('supabaseUrl: "http://127.0.0.1:9"', config["text"])
        self.assertIn('supabaseKey: "sb_publishable_test"', config["text"])
        self.assertIn("connect-src 'self' http://127.0.0.1:9 ws://127.0.0.1:9", config["policy"])
        self.assertIn("script-src 'self' 'wasm-unsafe-eval' 'unsafe-eval' blob:", config["policy"])
        index = self.answer("index")
        self.assertEqual(index["contentType"], "text/html; charset=utf-8")
        # Asking to be cross-origin isolated, so that the recognition worker may run threads.
        self.assertEqual(index["isolation"], ["same-origin", "require-corp"])
        self.assertIn("<html", index["text"])
        self.assertEqual(self.answer("missing")["status"], 404)

    def test_pick_image(self):
        self.assertEqual(self.answer("pick_image"),
                         {"ok": True, "dataUrl": "data:image/jpeg;base64,iVBORyB0ZXN0"})
        self.assertEqual(self.dialog(0)["title"], "Resim Seç")

    def test_backups(self):
        exported = self.answer("export_backup")
        target = os.path.join(RUN["outputs"], "yedek.json")
        self.assertEqual(exported, {"ok": True, "filePath": target})
        self.assertTrue(read(target).startswith('{\n  "velora_version": "1.0.0",\n  "exported_at"'))
        self.assertRegex(self.dialog(1)["proposedName"], r"^velora-yedek-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.json$")

        self.assertEqual(self.answer("import_backup_dialog")["fileName"], "velora-yedek-elsewhere.json")
        self.assertEqual(self.answer("import_backup_downloads")["data"], json.loads(PAYLOAD_TEXT))
        self.assertEqual(self.answer("import_backup_elsewhere"),
                         {"ok": False, "error": "Bu dosya bir Velora yedeği değil."})

        listed = self.answer("find_backups")
        self.assertTrue(listed["ok"])
        self.assertEqual([b["name"] for b in listed["backups"]], ["velora-yedek-2025-01-01T00-00-00.json"])
        self.assertEqual(listed["backups"][0]["kind"], "backup")
        self.assertEqual(listed["backups"][0]["modified"], 1735689600)

        auto = self.answer("auto_backup")
        self.assertTrue(auto["ok"])
        self.assertEqual(auto["count"], 1)
        self.assertTrue(os.path.basename(auto["filePath"]).startswith("velora-oto-user-1-"))
        self.assertEqual(os.path.dirname(auto["filePath"]), os.path.join(RUN["data_root"], "backups"))

    def test_desktop_opens_links_and_folders(self):
        self.assertEqual(self.answer("open_backups_folder"), {"ok": True})
        self.assertEqual(self.answer("open_external"), {"ok": True})
        self.assertEqual(self.answer("open_external_mail"),
                         {"ok": False, "error": "Yalnızca http/https bağlantıları açılabilir"})
        self.assertIn("url", self.rejection("open_external_missing_url"))
        opened_file = os.path.join(RUN["root"], "opened.txt")
        opened = read(opened_file).split() if os.path.exists(opened_file) else []
        self.assertIn("https://example.com/yol?q=1", opened)
        backups = os.path.join(RUN["data_root"], "backups")
        self.assertTrue(any(o in (backups, "file://" + backups) for o in opened), opened)

    def test_confirm_legacy_memory(self):
        self.assertIs(self.answer("confirm"), True)
        self.assertEqual(self.dialog(3)["text"], "A\n\nB")
        self.assertEqual(self.dialog(3)["cancelLabel"], "İptal")
        self.assertEqual(self.answer("load_legacy"), {"sections": [{"id": "legacy"}]})
        self.assertIsNone(self.answer("load_legacy_outside"))
        self.assertIsNone(self.answer("set_memory_level"))
        self.assertIsNone(self.answer("set_memory_level_normal"))
        self.assertIn("no_such_command", self.rejection("unknown_command"))

    def test_text_and_guide_files(self):
        saved = self.answer("save_text_file")
        self.assertEqual(saved["filePath"], os.path.join(RUN["outputs"], "not.md"))
        self.assertEqual(read(saved["filePath"], "rb"), b"\xef\xbb\xbfmerhaba")
        self.assertEqual(self.dialog(4)["proposedName"], "a-b-c.md")

    def test_guide_pdf_of_each_language(self):
        # [step, dialog title, proposed name, shipped document, texts of its pages]
        cases = [
            ("save_guide_pdf", "Save the user guide", "Velora-User-Guide.pdf",
             "velora-user-guide.pdf", ["User guide", "Shortcuts and troubleshooting"]),
            ("save_guide_pdf_tr", "Kullanım Kılavuzunu Kaydet", "Velora-Kullanim-Kilavuzu.pdf",
             "velora-kullanim-kilavuzu.pdf", ["Kullanım kılavuzu", "Kısayollar ve sorun giderme"]),
            ("save_guide_pdf_upper", "Kullanım Kılavuzunu Kaydet", "Velora-Kullanim-Kilavuzu.pdf",
             "velora-kullanim-kilavuzu.pdf", ["Kullanım kılavuzu"]),
        ]
        requests = [d for d in RUN["dialogs"] if d.get("title") in {c[1] for c in cases}]
        self.assertEqual(len(requests), len(cases), RUN["dialogs"])
        for (step, title, proposed, document, texts), request in zip(cases, requests):
            saved = self.answer(step)
            self.assertTrue(saved["ok"], saved)
            self.assertEqual([request["title"], request["proposedName"]], [title, proposed])
            self.assertEqual(read(saved["filePath"], "rb"),
                             read(os.path.join(ARGS.ui, "guide", document), "rb"))
            text = subprocess.run(["pdftotext", saved["filePath"], "-"], capture_output=True,
                                  text=True, check=True).stdout
            for expected in texts:
                self.assertIn(expected, text, step)

    def test_export_pdf_without_script_output(self):
        pdf = os.path.join(RUN["outputs"], "not.pdf")
        self.assertEqual(self.answer("export_pdf"), {"ok": True, "filePath": pdf})
        self.assertEqual(self.dialog(5)["proposedName"], "Rapor- 2025-1.pdf")
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=True).stdout
        for expected in ("PDF başlığı", "İçerik: ŞĞÜ", "Son paragraf"):
            self.assertIn(expected, text)
        self.assertNotIn("SCRIPTOUTPUT", text)
        self.assertNotIn("HANDLEROUTPUT", text)

    def test_two_exports_at_once_each_make_their_file(self):
        results = self.answer("export_pdf_twice_at_once")
        self.assertTrue(all(r["ok"] for r in results), results)
        paths = sorted(r["filePath"] for r in results)
        self.assertEqual(paths, [os.path.join(RUN["outputs"], n) for n in ("first.pdf", "second.pdf")])
        texts = [subprocess.run(["pdftotext", p, "-"], capture_output=True, text=True, check=True).stdout
                 for p in paths]
        self.assertEqual(sorted(t.strip() for t in texts), ["Birinci belge", "İkinci belge"])

    def test_google_sign_in(self):
        self.assertEqual(self.answer("sign_in_bad_address"), {"ok": False, "error": "Geçersiz giriş adresi"})
        # The provider page in the sign-in window reaches no command channel.
        self.assertEqual(self.answer("sign_in_tokens"), {
            "ok": True,
            "hash": "access_token=T1&refresh_token=R1&token_type=bearer&seen=undefined,undefined"})
        self.assertEqual(self.answer("sign_in_error"), {
            "ok": False,
            "query": "error=access_denied&error_description=Kullan%C4%B1c%C4%B1+vazge%C3%A7ti",
            "error": "Kullanıcı vazgeçti"})
        self.assertEqual(self.answer("sign_in_closed"), {"ok": False, "canceled": True})
        # A page that merely has a token in its address is an ordinary page: it loads, and the
        # real redirect that follows is the answer.
        self.assertEqual(self.answer("sign_in_token_elsewhere"),
                         {"ok": True, "hash": "access_token=GOOD&refresh_token=R2"})
        self.assertIn("/elsewhere?access_token=STOLEN", SignInSite.requests)
        self.assertFalse(any(r.startswith("/callback") for r in SignInSite.requests))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--ui", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
