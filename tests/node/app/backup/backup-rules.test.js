import { test } from "node:test";
import assert from "node:assert/strict";
import {
  autoBackupDue,
  autoBackupNoteText,
  autoBackupOwner,
  backupPayload,
  namesOtherAccount,
  offerableBackup,
  readBackupTime,
} from "../../../../ui/app/backup/backup-rules.js";

const DAY = 24 * 60 * 60 * 1000;

test("the backup record: members in file order; the account only in daily copies", () => {
  const settings = { theme: "dark", hiddenSections: { s_a: true } };
  const sections = [{ id: "s_a" }];
  const now = Date.UTC(2025, 2, 4, 9, 5, 7, 123);
  const manual = backupPayload({ sections, settings, now });
  assert.deepEqual(Object.keys(manual), ["velora_version", "exported_at", "sections", "settings"]);
  assert.equal(manual.velora_version, "1.0.0");
  assert.equal(manual.exported_at, "2025-03-04T09:05:07.123Z");
  assert.equal(manual.sections, sections);
  assert.deepEqual(manual.settings, settings);
  assert.notEqual(manual.settings.hiddenSections, settings.hiddenSections);
  for (const accountUid of ["u-1", null]) {
    const auto = backupPayload({ sections, settings, now, accountUid });
    assert.deepEqual(Object.keys(auto), [
      "velora_version",
      "exported_at",
      "account_uid",
      "sections",
      "settings",
    ]);
    assert.equal(auto.account_uid, accountUid);
  }
});

test("the daily copy is due a day after the last one, and when the clock went back", () => {
  const now = 10 * DAY;
  const cases = [
    [readBackupTime(null), true],
    [readBackupTime("garbage"), true],
    [readBackupTime(""), true],
    [readBackupTime(String(now - DAY)), true],
    [readBackupTime(String(now - DAY + 1)), false],
    [readBackupTime(String(now - 60 * 60 * 1000)), false],
    [readBackupTime(String(now + DAY)), true],
  ];
  for (const [last, due] of cases) assert.equal(autoBackupDue(last, now), due, String(last));
});

test("the settings note about the daily copy", () => {
  const last = Date.UTC(2025, 2, 4, 9, 5, 7);
  assert.equal(
    autoBackupNoteText({ desktop: false, last, locale: "tr-TR" }),
    "Otomatik yedekleme yalnızca masaüstü uygulamasında çalışır.",
  );
  assert.equal(
    autoBackupNoteText({ desktop: true, last: 0, locale: "tr-TR" }),
    "Otomatik yedek: ilk kopya birazdan alınacak · günlük, son 7 kopya tutulur.",
  );
  assert.equal(
    autoBackupNoteText({ desktop: true, last, locale: "en-US" }),
    `Otomatik yedek: son alınma ${new Date(last).toLocaleString("en-US")} · günlük, son 7 kopya tutulur.`,
  );
});

test("only the owning account is offered a daily copy; manual backups are offered to any", () => {
  const uid = "4b1d-aa";
  const entry = (name, kind, path = `/b/${name}`) => ({ name, path, kind, size: 1, modified: 1 });
  assert.equal(autoBackupOwner(`velora-oto-${uid}-2025-03-04.json`), uid);
  assert.equal(autoBackupOwner("velora-oto-2025-03-04.json"), null);
  assert.equal(autoBackupOwner("velora-oto-x.json"), null);
  const other = entry("velora-oto-other-2025-03-05.json", "auto");
  const noId = entry("velora-oto-2025-03-05.json", "auto");
  const own = entry(`velora-oto-${uid}-2025-03-01.json`, "auto");
  const manual = entry("velora-yedek-2025-01-01T00-00-00.json", "backup");
  const cases = [
    [[other, noId, own, manual], own],
    [[other, manual, own], manual],
    [[other, noId], null],
    [[entry("velora-yedek-x.json", "backup", ""), other], null],
    [[{ ...own, kind: "backup?" }], null],
    [[], null],
    [undefined, null],
  ];
  for (const [entries, want] of cases) assert.equal(offerableBackup(entries, uid), want);
  assert.equal(namesOtherAccount({ account_uid: "other" }, uid), true);
  assert.equal(namesOtherAccount({ account_uid: uid }, uid), false);
  assert.equal(namesOtherAccount({ account_uid: null }, uid), false);
  assert.equal(namesOtherAccount({}, uid), false);
  assert.equal(namesOtherAccount(null, uid), false);
});
