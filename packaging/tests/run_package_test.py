#!/usr/bin/env python3
"""The Debian package, built from the build folder with CPack, checked and run as installed.

Its file list and dependencies, the desktop entry (desktop-file-validate), the AppStream metadata
(appstreamcli), the service units (systemd-analyze verify), no trace of the source tree; then the
package extracted into a throw-away root and its `velora` started under Xvfb with a fresh home and
no configuration: it starts its own velora-server, the sign-in card links to that server's outbox,
the code from the outbox signs in, and when the window closes the server is gone too.

    run_package_test.py --build build/cmake --source .
"""

import argparse
import glob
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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "host", "tests", "desktop"))
from run_app_test import hand_over_code  # noqa: E402
from run_desktop_tests import (install_driver, prepare_home, read, read_json,  # noqa: E402
                               run_in_own_session, use_desktop_language, write)

ARGS = None
RUN = {}
EMAIL = "kurulum@example.com"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def setUpModule():
    root = tempfile.mkdtemp(prefix="velora-package-")
    RUN["root"] = root
    built = run(["cpack", "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
                 "-B", os.path.join(root, "cpack")])
    if built.returncode != 0:
        raise RuntimeError("cpack failed:\n" + built.stdout + built.stderr)
    RUN["debs"] = glob.glob(os.path.join(root, "cpack", "*.deb"))
    RUN["install"] = os.path.join(root, "install")
    if len(RUN["debs"]) == 1:
        subprocess.run(["dpkg-deb", "-x", RUN["debs"][0], RUN["install"]], check=True)


def tearDownModule():
    shutil.rmtree(RUN["root"], ignore_errors=True)


def installed(path):
    return os.path.join(RUN["install"], path.lstrip("/"))


def processes_with(text):
    """{pid: command line} of the processes whose command line contains `text`, zombies left out."""
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace")
            with open("/proc/%s/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if text in command and state != "Z":
            found[int(pid)] = command.strip()
    return found


class Package(unittest.TestCase):
    def test_the_package_is_named_and_holds_the_installed_files(self):
        self.assertEqual(len(RUN["debs"]), 1, RUN["debs"])
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertRegex(os.path.basename(RUN["debs"][0]), r"^velora_\d+\.\d+\.\d+_%s\.deb$" % arch)
        listing = run(["dpkg-deb", "-c", RUN["debs"][0]], check=True).stdout
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines()}
        wanted = {
            "/usr/bin/velora",
            "/usr/bin/velora-server",
            "/usr/share/applications/com.velora.desktop.desktop",
            "/usr/share/metainfo/com.velora.desktop.metainfo.xml",
            "/usr/share/icons/hicolor/scalable/apps/com.velora.desktop.svg",
            "/usr/share/man/man1/velora.1.gz",
            "/usr/share/man/man1/velora-server.1.gz",
            "/usr/lib/systemd/system/velora-server.service",
            "/usr/lib/systemd/system/velora-server@.service",
            "/etc/velora-server/environment",
        } | {"/usr/share/icons/hicolor/%dx%d/apps/com.velora.desktop.png" % (s, s)
             for s in ICON_SIZES}
        self.assertEqual(wanted - files, set())
        # The settings may hold secrets: root alone reads them, and an upgrade keeps them.
        self.assertRegex(listing, r"-rw------- root/root .* \./etc/velora-server/environment")
        conffiles = run(["dpkg-deb", "-I", RUN["debs"][0], "conffiles"]).stdout
        self.assertEqual(conffiles.split(), ["/etc/velora-server/environment"])
        for size in ICON_SIZES:
            png = installed("/usr/share/icons/hicolor/%dx%d/apps/com.velora.desktop.png" % (size, size))
            with open(png, "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual((int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")),
                             (size, size))

    def test_dependencies_are_the_linked_libraries_and_the_recording_plugins(self):
        depends = run(["dpkg-deb", "-f", RUN["debs"][0], "Depends"], check=True).stdout
        names = {part.split()[0] for part in depends.replace("\n", " ").split(",") if part.strip()}
        for name in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libsqlite3-0", "libpq5",
                     "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
                     "gstreamer1.0-plugins-bad", "gstreamer1.0-libav"):
            self.assertIn(name, names)

    def test_desktop_entry_and_metadata_validate(self):
        entry = installed("/usr/share/applications/com.velora.desktop.desktop")
        checked = run(["desktop-file-validate", entry])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        fields = dict(line.split("=", 1) for line in read(entry).splitlines() if "=" in line)
        self.assertEqual((fields["Exec"], fields["Icon"]), ("velora", "com.velora.desktop"))
        checked = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                       installed("/usr/share/metainfo/com.velora.desktop.metainfo.xml")])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        metainfo = read(installed("/usr/share/metainfo/com.velora.desktop.metainfo.xml"))
        self.assertIn('<launchable type="desktop-id">com.velora.desktop.desktop</launchable>',
                      metainfo)
        for tag in ("name", "summary"):
            self.assertRegex(metainfo, r'<%s xml:lang="tr">' % tag)

    def test_service_units_verify(self):
        units = os.path.join(RUN["root"], "units")
        os.makedirs(units)
        unit_dir = installed("/usr/lib/systemd/system")
        shipped = read(os.path.join(unit_dir, "velora-server.service"))
        self.assertIn("ExecStart=/usr/bin/velora-server --listen ${VELORA_LISTEN} "
                      "--data /var/lib/velora-server\n", shipped)
        for option in ("DynamicUser=yes", "StateDirectory=velora-server", "NoNewPrivileges=yes",
                       "ProtectSystem=strict", "PrivateTmp=yes",
                       "EnvironmentFile=-/etc/velora-server/environment"):
            self.assertIn(option + "\n", shipped)
        # The units name /usr/bin; here the binary lies in the extracted root.
        for source, name in (("velora-server.service", "velora-server.service"),
                             ("velora-server@.service", "velora-server@8801.service")):
            text = read(os.path.join(unit_dir, source))
            write(os.path.join(units, name), text.replace("/usr/bin/", installed("/usr/bin/") + "/"))
        checked = run(["systemd-analyze", "verify", "--man=no",
                       os.path.join(units, "velora-server.service"),
                       os.path.join(units, "velora-server@8801.service")])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))

    def test_nothing_installed_names_the_source_tree(self):
        source = os.path.realpath(ARGS.source).encode()
        for folder, _, names in os.walk(RUN["install"]):
            for name in names:
                with open(os.path.join(folder, name), "rb") as f:
                    self.assertNotIn(source, f.read(), os.path.join(folder, name))


class InstalledApplication(unittest.TestCase):
    def test_a_fresh_home_signs_in_through_its_own_server_and_stops_it_on_close(self):
        root = os.path.join(RUN["root"], "run")
        _, env = prepare_home(root)
        env.pop("VELORA_MODULE_ENTRY", None)
        use_desktop_language(env)
        data = os.path.join(env["XDG_DATA_HOME"], "Velora", "server")
        test_dir = os.path.join(root, "test")
        os.makedirs(test_dir)
        install_driver(test_dir, os.path.join(HERE, "package_driver.js"))
        write(os.path.join(test_dir, "fixture.json"), json.dumps({"email": EMAIL}))
        stop = threading.Event()
        servers = {}

        def watch():
            while not stop.is_set():
                servers.update(processes_with("--data " + data))
                time.sleep(0.1)

        threads = [threading.Thread(target=watch, daemon=True),
                   threading.Thread(target=hand_over_code,
                                    args=(os.path.join(data, "outbox"), test_dir, EMAIL, stop),
                                    daemon=True)]
        for thread in threads:
            thread.start()
        try:
            host = run_in_own_session(
                ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", installed("/usr/bin/velora"),
                 "--test", test_dir], env, 90)
        finally:
            stop.set()
        log = host.stdout + host.stderr
        answers = read_json(os.path.join(test_dir, "answers.json"), None)
        self.assertIsNotNone(answers, log)
        self.assertEqual(answers.get("emptyWorkspace"), True, "%s\n%s" % (answers, log))
        self.assertEqual(answers.get("account"), EMAIL)
        self.assertEqual(host.returncode, 0, log)

        # The server was the installed one, on a loopback port it chose, with its data in the
        # data root; the hint line linked its outbox page, opened in the desktop's browser.
        listening = re.search(r"velora-server listening on (http://127\.0\.0\.1:\d+)", log)
        self.assertIsNotNone(listening, log)
        outbox = listening.group(1) + "/_dev/mail"
        self.assertEqual(answers.get("outboxLink"), outbox)
        self.assertIn("Bu bilgisayardaki sunucu kodu e-postayla göndermez:", answers.get("hint"))
        self.assertEqual(read(os.path.join(root, "opened.txt")).split(), [outbox])
        self.assertTrue(os.path.isfile(os.path.join(data, "velora.db")))
        self.assertEqual(os.stat(data).st_mode & 0o777, 0o700)

        self.assertEqual(list(servers.values()),
                         [installed("/usr/bin/velora-server") + " --listen 127.0.0.1:0 --data " + data])
        self.assertEqual(processes_with("--data " + data), {}, "the server outlived the window")

    def test_a_second_start_brings_the_first_to_the_front_instead_of_a_second_window(self):
        root = os.path.join(RUN["root"], "twice")
        _, env = prepare_home(root)
        data = os.path.join(env["XDG_DATA_HOME"], "Velora", "server")
        env.update({"VELORA": installed("/usr/bin/velora"), "DATA": data})
        # The first start holds the name on the session bus before it starts its server.
        script = (
            '"$VELORA" & first=$!\n'
            'for i in $(seq 200); do [ -f "$DATA/publishable_key" ] && break; sleep 0.1; done\n'
            '"$VELORA"; echo "second: $?"\n'
            'kill -0 $first && echo "first: running"\n'
            'kill $first; wait $first\n')
        servers = {}
        stop = threading.Event()

        def watch():
            while not stop.is_set():
                servers.update(processes_with("--data " + data))
                time.sleep(0.1)

        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        try:
            result = run_in_own_session(
                ["dbus-run-session", "--", "xvfb-run", "-a", "-s", "-screen 0 1280x800x24",
                 "sh", "-c", script], env, 60)
        finally:
            stop.set()
            watcher.join()
        log = result.stdout + result.stderr
        self.assertIn("second: 0\nfirst: running\n", result.stdout, log)
        self.assertEqual(len(servers), 1, servers)
        # Ended by a signal, the host takes its server with it.
        for _ in range(50):
            if not processes_with("--data " + data):
                break
            time.sleep(0.1)
        self.assertEqual(processes_with("--data " + data), {}, log)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
