import { test } from "node:test";
import assert from "node:assert/strict";
import { joinBackup, parseBackupText, splitBackup } from "../../../ui/platform/backup-reading.js";

// What the page gets from the worker's answer must be what parsing the whole text gives.
test("a backup read in parts is the backup parsed whole", async () => {
  const cases = [
    [
      "sections of both kinds, a byte-order mark, Turkish text",
      "\uFEFF" +
        JSON.stringify({
          velora_version: "2.0",
          sections: [
            { id: "s1", name: "Şiir", items: [{ id: "n1", title: "İğne", content: "<p>ç</p>" }] },
            { id: "s2", structure: "grouped", groups: [{ id: "g1", items: [] }] },
            "not a section",
            null,
          ],
          settings: { theme: "dark" },
        }),
    ],
    ["an own __proto__ member stays data", '{"sections":[{"__proto__":{"polluted":1},"id":"s"}]}'],
    ["no sections list", '{"sections":{"id":"s"},"settings":{}}'],
    ["not JSON", "{ sections: ["],
    ["empty list", '{"sections":[]}'],
  ];
  for (const [name, text] of cases) {
    const whole = parseBackupText(text, "yedek.json");
    const { answer, transfer } = splitBackup(whole);
    const parted = await joinBackup(structuredClone(answer, { transfer }), { sliceMs: 0 });
    assert.deepEqual(parted, whole, name);
  }
  const hostile = await joinBackup(
    splitBackup(parseBackupText('{"sections":[{"__proto__":{"polluted":1}}]}', "x.json")).answer,
  );
  assert.equal(Object.getPrototypeOf(hostile.data.sections[0]), Object.prototype);
  assert.equal({}.polluted, undefined);
  assert.match(parseBackupText("{", "x.json").error, /^Gecersiz yedek: /);
});
