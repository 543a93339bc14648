// The history in manual backups: the engine writes it as the file's last member, a merging restore
// brings it back under the notes' new ids with the times the versions were made, a reader that
// knows nothing of it reads the rest as before, and a damaged member gives only what is sound.
import { test } from "node:test";
import assert from "node:assert/strict";
import { resolveObjectURL } from "node:buffer";
import { createSectionPreparer } from "../../../../ui/app/backup/restore-rules.js";
import {
  BACKUP_FILE_BYTES,
  MEMBER_BYTES,
  memberBudget,
  versionsForBackup,
  versionsFromMember,
} from "../../../../ui/cloud/history/history-backup.js";
import {
  joinBackup,
  parseBackupText,
  splitBackup,
} from "../../../../ui/platform/backup-reading.js";
import { offlineEngine } from "./offline-engine.js";

const NS = "u/A/";
const photo = `data:image/png;base64,${"QUJD".repeat(1000)}`;
const note = (id, content) => ({ id, title: id, content, images: [], createdAt: 1 });
const notebook = (...notes) => ({
  sections: [{ id: "s1", name: "Ders", structure: "flat", items: notes }],
});
const record = {
  velora_version: "1.0.0",
  exported_at: "2026-12-14T08:00:00.000Z",
  sections: null,
  settings: { theme: "dark" },
};

function engineOnDevice() {
  const { ask, store } = offlineEngine(NS);
  const versions = async (id) => {
    const { versions: list } = await ask("historyList", { noteId: id });
    return Promise.all(
      list.map(async (v) => {
        const { version } = await ask("historyVersion", { versionId: v.id });
        return [version.at, version.reason, version.content];
      }),
    );
  };
  return { ask, store, versions };
}

async function backupText(ask) {
  const { url } = await ask("backupFile", { record, lifeMs: 1000 });
  return resolveObjectURL(url).text();
}

/** A device whose notes n1 (two versions, both with the photo) and n2 (one) have a history. */
async function deviceWithHistory() {
  const device = engineOnDevice();
  await device.ask("open", { hidden: {} });
  await device.store(
    notebook(note("n1", `<p>bir</p><img src="${photo}">`), note("n2", "<p>iki</p>")),
  );
  await device.store(
    notebook(note("n1", `<p>bir iki</p><img src="${photo}">`), note("n2", "<p>iki</p>")),
  );
  await device.ask("historyRecord", { noteId: "n1", reason: "restore" });
  await device.store(notebook(note("n1", "<p>son</p>")));
  return device;
}

test("a manual backup carries the history as its last member and a merging restore brings it under the new ids", async () => {
  const from = await deviceWithHistory();
  const text = await backupText(from.ask);
  const data = JSON.parse(text);
  assert.deepEqual(Object.keys(data), [
    "velora_version",
    "exported_at",
    "sections",
    "settings",
    "history",
  ]);
  // Only the notes the backup holds: n2 went to the trash, its history stays on the device.
  assert.deepEqual(
    data.history.versions.map((v) => v.noteId),
    ["n1", "n1"],
  );
  assert.deepEqual(Object.values(data.history.images), [photo], "the photo once");

  const to = engineOnDevice();
  await to.ask("open", { hidden: {} });
  await to.store(notebook(note("n1", "<p>bu cihazın n1'i</p>")));
  const { prepare, renamed } = createSectionPreparer({
    usedIds: new Set(["s1", "n1"]),
    freshIds: true,
  });
  const prepared = data.sections.map(prepare);
  const newId = renamed.get("n1");
  assert.notEqual(newId, "n1");
  await to.store({
    sections: [...notebook(note("n1", "<p>bu cihazın n1'i</p>")).sections, ...prepared],
  });
  const { added } = await to.ask("historyRestore", { member: data.history, renamed: [...renamed] });
  assert.equal(added, 2);
  assert.deepEqual(
    await to.versions(newId),
    await from.versions("n1"),
    "same texts, times, reasons",
  );
  assert.deepEqual(
    await to.versions("n1"),
    [],
    "the device's own n1 is not given the backup's history",
  );
});

test("a reader that knows nothing of the member reads the backup as it would without it", async () => {
  const { ask } = await deviceWithHistory();
  const text = await backupText(ask);
  const withMember = JSON.parse(text);
  const { history, ...rest } = withMember;
  assert.ok(history);
  // The other members are written exactly as in a backup without history.
  assert.equal(
    text.slice(0, text.lastIndexOf(',\n  "history"')) + "\n}",
    JSON.stringify(rest, null, 2),
  );
  // The browser's reader hands the sections and settings over unchanged.
  const { answer } = splitBackup(parseBackupText(text, "velora-yedek.json"));
  const read = await joinBackup(structuredClone(answer));
  assert.deepEqual(read.data.sections, rest.sections);
  assert.deepEqual(read.data.settings, rest.settings);
  // A restore makes the same notes of it.
  const prepareAll = (sections) => sections.map(createSectionPreparer({ now: () => 1 }).prepare);
  assert.deepEqual(prepareAll(read.data.sections), prepareAll(rest.sections));
});

test("a backup without history is written as before, and restoring it adds no version", async () => {
  const { ask, store, versions } = engineOnDevice();
  await ask("open", { hidden: {} });
  await store(notebook(note("n1", "<p>tek</p>")));
  const text = await backupText(ask);
  assert.equal(
    text,
    JSON.stringify({ ...record, sections: notebook(note("n1", "<p>tek</p>")).sections }, null, 2),
  );
  for (const member of [undefined, null, "geçmiş", { versions: "yok" }, []])
    assert.deepEqual(await ask("historyRestore", { member, renamed: [["n1", "n1"]] }), {
      added: 0,
    });
  assert.deepEqual(await versions("n1"), []);
});

test("a damaged member gives only its sound versions, oldest first", () => {
  const renamed = new Map([
    ["a", "A"],
    ["b", "B"],
  ]);
  const good = { noteId: "a", at: 5, reason: "save", title: "T", text: ["<p>x</p>"], images: [] };
  const cases = [
    [{ ...good, noteId: "başka" }, null, "a note the restore did not bring"],
    [{ ...good, at: "dün" }, null, "a time that is not a number"],
    [{ ...good, at: 9e15 }, null, "a time no date can hold"],
    [{ ...good, text: "<p>x</p>" }, null, "a body that is not a list"],
    [
      { ...good, text: ["<p>", "</p>"], images: ["yok"] },
      null,
      "an image the member does not hold",
    ],
    [{ ...good, text: ["<p>", 1], images: ["d1"] }, null, "a body part that is not text"],
    [{ ...good, text: ["<p>", "</p>"] }, null, "parts and images that do not match"],
    [{ ...good, reason: "bilinmez", title: 7 }, { reason: "restore", title: "" }, "repaired"],
    [
      { ...good, noteId: "b", text: ["<p>", "</p>"], images: ["d1"] },
      { noteId: "B", content: `<p>${photo}</p>` },
      "an image put back",
    ],
  ];
  for (const [raw, expected, what] of cases) {
    const got = versionsFromMember({ versions: [raw], images: { d1: photo } }, renamed);
    if (expected === null) assert.deepEqual(got, [], what);
    else
      assert.deepEqual(
        got,
        [{ noteId: "A", at: 5, reason: "save", title: "T", content: "<p>x</p>", ...expected }],
        what,
      );
  }
  const order = versionsFromMember({ versions: [{ ...good, at: 9 }, "bozuk", good] }, renamed);
  assert.deepEqual(
    order.map((v) => v.at),
    [5, 9],
  );
});

test("a backup's history stays within its bound: each note's newest version first, images counted once", () => {
  const v = (id, noteId, at, bytes, images = []) => ({ id, noteId, at, bytes, images });
  const versions = [
    v("a1", "a", 1, 100, ["p"]),
    v("a2", "a", 2, 100, ["p"]),
    v("a3", "a", 3, 100, ["p"]),
    v("b1", "b", 4, 100),
    v("x1", "x", 5, 100),
  ];
  const choose = (budget) =>
    versionsForBackup(versions, {
      ids: new Set(["a", "b"]),
      imageBytes: new Map([["p", 1000]]),
      budget,
    }).map((c) => c.id);
  assert.deepEqual(choose(10_000), ["a1", "a2", "a3", "b1"]);
  assert.deepEqual(choose(1200), ["a3", "b1"], "the newest of each note, the photo once");
  assert.deepEqual(choose(1300), ["a2", "a3", "b1"]);
  assert.deepEqual(choose(150), ["b1"], "a version too large for what is left is left out");
  assert.equal(memberBudget(0), MEMBER_BYTES);
  assert.equal(memberBudget(BACKUP_FILE_BYTES - 1000), 1000);
  assert.equal(
    memberBudget(BACKUP_FILE_BYTES + 1),
    0,
    "a notebook that fills the file leaves no room",
  );
});
