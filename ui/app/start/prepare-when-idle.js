// What is derived from the notes for the windows that read all of them (the quick search's search
// texts, the statistics' counts) is prepared while the window is idle: after start, after each
// write of the notes, and when the list was replaced as a whole (a poll brought another device's
// notes). Opening those windows then does not wait for it, however large the notebook.

import { idleWork } from "../rules/idle-work.js";
import { notesState, onPersist } from "../state/notes.js";

const REPLACED_CHECK_MS = 5000;

/** `jobs`: functions each making a generator that prepares one note per step. */
export function prepareWhenIdle(jobs, win = globalThis.window) {
  const start = idleWork(function* () {
    for (const job of jobs) yield* job();
  });
  let prepared = null;
  const run = () => {
    prepared = notesState.sections;
    start();
  };
  run();
  onPersist({ after: run });
  win.setInterval(() => {
    if (notesState.sections !== prepared) run();
  }, REPLACED_CHECK_MS);
}
