import { test } from "node:test";
import assert from "node:assert/strict";
import {
  migrateLegacyIfNeeded,
  notesState,
  persistSections,
  persistSectionsLocal,
} from "../../../../ui/app/state/notes.js";

// The facade, recording which keys were written and how.
function recordingApi(stored = {}) {
  const written = [];
  const list = stored.sections?.sections;
  return {
    written,
    async openNotes() {
      return list ? { found: true, list, first: 0, filled: Promise.resolve() } : { found: false };
    },
    async load(key) {
      return stored[key] ?? null;
    },
    async saveNotes() {
      written.push("save:sections");
      return { ok: true };
    },
    async saveNotesLocal() {
      written.push("local:sections");
      return { ok: true };
    },
  };
}

test("the device-only write before an account change keeps an unloaded empty list off the store", async (t) => {
  const cases = [
    { name: "nothing could be loaded", stored: {}, act: async () => {}, writes: false },
    {
      name: "a stored empty list",
      stored: { sections: { sections: [] } },
      act: async () => {},
      writes: true,
    },
    {
      name: "a list written in this window",
      stored: {},
      act: async (api) => {
        notesState.sections.push({ id: "s1", name: "A", items: [] });
        await persistSections(api);
      },
      writes: true,
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      Object.assign(notesState, { sections: [], hasStoredList: false });
      const api = recordingApi(c.stored);
      await migrateLegacyIfNeeded(api);
      await c.act(api);
      api.written.length = 0;
      await persistSectionsLocal(api);
      assert.deepEqual(api.written, c.writes ? ["local:sections"] : []);
    });
  }
});
