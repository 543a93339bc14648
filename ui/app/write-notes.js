// Writes of the notes started without waiting. A failed device write leaves the change in memory
// and the next write stores it, so the failure itself needs no handling here.

import { persistSections } from "./notes.js";

export function writeNotes() {
  return persistSections().catch(() => {});
}
