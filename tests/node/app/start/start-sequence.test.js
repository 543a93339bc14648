import { test } from "node:test";
import assert from "node:assert/strict";
import { runStartSequence } from "../../../../ui/app/start/start-sequence.js";

// Every step records its name; storage steps record that they touched storage.
function steps(isLoggedIn, extra = {}) {
  const log = [];
  const step = (name, result) => () => {
    log.push(name);
    return result;
  };
  return {
    log,
    s: {
      isLoggedIn,
      startMemorySaver: step("memory-saver"),
      ensureUserScopedCache: step("user-scope"),
      loadSettings: step("load-settings", Promise.resolve()),
      applySettings: step("apply-settings"),
      loadNotes: step("load-notes", Promise.resolve()),
      renderEmptyState: step("empty-state"),
      setups: [step("setup-a"), step("setup-b")],
      wireRemainingButtons: step("buttons"),
      whenGuideClosed: (run) => run(),
      onPageHide: step("page-hide"),
      ...extra(step),
    },
  };
}

test("the gate: without an account only the memory saver starts", async () => {
  const cases = [
    ["not signed in", async () => false],
    [
      "check fails",
      async () => {
        throw new Error("offline");
      },
    ],
    [
      "check throws at once",
      () => {
        throw new TypeError("veloraAuth is undefined");
      },
    ],
  ];
  for (const [name, isLoggedIn] of cases) {
    const { s, log } = steps(isLoggedIn, () => ({}));
    assert.equal(await runStartSequence(s), false, name);
    assert.deepEqual(log, ["memory-saver"], name);
  }
});

test("signed in: the steps run in their order, optional ones when present", async () => {
  const { s, log } = steps(
    async () => true,
    (step) => ({
      // Not waited for: a failure to prepare the notes shows again when they are opened.
      prepareNotes: () => {
        log.push("prepare-notes");
        return Promise.reject(new Error("the worker is gone"));
      },
      renderSidebar: step("sidebar"),
      openFirstSection: step("open-first"),
      whenNotesComplete: step("notes-complete", Promise.resolve()),
      loadTrash: step("trash", Promise.resolve()),
      startAutoBackup: step("auto-backup"),
      startGuide: step("guide"),
    }),
  );
  assert.equal(await runStartSequence(s), true);
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(log, [
    "memory-saver",
    "user-scope",
    "load-settings",
    "prepare-notes",
    "apply-settings",
    "load-notes",
    "sidebar",
    "empty-state",
    "open-first",
    "notes-complete",
    "setup-a",
    "setup-b",
    "trash",
    "buttons",
    "guide",
    "page-hide",
    "auto-backup",
  ]);
});

test("the notes wait for the settings, and a hidden page writes a pending edit", async () => {
  let releaseSettings;
  const order = [];
  let pageHide = null;
  const { s } = steps(
    async () => true,
    () => ({
      loadSettings: () =>
        new Promise((r) => (releaseSettings = () => (order.push("settings"), r()))),
      loadNotes: async () => order.push("notes"),
      onPageHide: (listener) => (pageHide = listener),
      flushPendingEdit: () => order.push("flush"),
    }),
  );
  const run = runStartSequence(s);
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(order, []);
  releaseSettings();
  await run;
  pageHide();
  assert.deepEqual(order, ["settings", "notes", "flush"]);
});

test("the first section shows before every note is in; the rest of the start waits for them", async () => {
  // Sections that came after the first one shown (a first start from the backend) join the
  // sidebar once they are in.
  for (const [added, after] of [
    [false, ["setup-a", "setup-b"]],
    [true, ["sidebar", "setup-a", "setup-b"]],
  ]) {
    let complete;
    const { s, log } = steps(
      async () => true,
      (step) => ({
        renderSidebar: step("sidebar"),
        openFirstSection: step("open-first"),
        whenNotesComplete: () => new Promise((r) => (complete = r)),
      }),
    );
    const run = runStartSequence(s);
    await new Promise((r) => setImmediate(r));
    assert.equal(log.at(-1), "open-first");
    complete(added);
    await run;
    assert.deepEqual(log.slice(log.indexOf("open-first") + 1, -2), after, `added: ${added}`);
  }
});
