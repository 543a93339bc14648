// Pure rules of selecting several notes and acting on them: clicks and Shift ranges, gathering
// the picked notes, the move targets, moving, and the text of the Markdown export. No page.

import { FALLBACK_ICON, UNTITLED } from "../rules/notes-rules.js";

/**
 * A click on the row at `index` of `rowIds` (the rows on screen, in order). With Shift and an
 * earlier click, every row between the two is selected, both included, and nothing is deselected;
 * otherwise the row's note is toggled. Gives the new set and the position to remember.
 */
export function clickSelection(selected, rowIds, index, shiftKey, lastIndex) {
  const next = new Set(selected);
  if (shiftKey && lastIndex >= 0) {
    const from = Math.min(lastIndex, index);
    const to = Math.min(Math.max(lastIndex, index), rowIds.length - 1);
    for (let i = from; i <= to; i += 1) next.add(rowIds[i]);
  } else if (next.has(rowIds[index])) {
    next.delete(rowIds[index]);
  } else {
    next.add(rowIds[index]);
  }
  return { selected: next, lastIndex: index };
}

/** The selected notes of `items` in list order, each with its position; other ids are ignored. */
export function pickNotes(items, selectedIds) {
  const picked = [];
  items.forEach((note, index) => {
    if (selectedIds.has(note?.id)) picked.push({ note, index });
  });
  return picked;
}

/** "Not seç" with nothing selected, else the number and " not seçildi". */
export function selectionCountText(count, formatNumber = String) {
  return count === 0 ? "Not seç" : `${formatNumber(count)} not seçildi`;
}

/**
 * Every list notes can be moved into, in stored order (hidden and recovery sections included):
 * each group of a grouped section, and each flat section. `{ sectionId, groupId, label }`.
 */
export function moveTargets(sections) {
  const targets = [];
  for (const s of sections) {
    if (!s?.id) continue;
    const head = `${s.icon || FALLBACK_ICON} ${s.name ?? ""}`;
    if (s.structure === "grouped") {
      for (const g of Array.isArray(s.groups) ? s.groups : []) {
        if (!g?.id) continue;
        targets.push({
          sectionId: s.id,
          groupId: g.id,
          label: `${head} › ${g.icon || FALLBACK_ICON} ${g.name ?? ""}`,
        });
      }
    } else {
      targets.push({ sectionId: s.id, groupId: null, label: head });
    }
  }
  return targets;
}

/** The first target that is not the list on screen, when that list is a target; else the first. */
export function preselectedTarget(targets, sectionId, groupId) {
  const isScreen = (t) => t.sectionId === sectionId && t.groupId === (groupId ?? null);
  if (!targets.some(isScreen)) return 0;
  const other = targets.findIndex((t) => !isScreen(t));
  return other < 0 ? 0 : other;
}

/**
 * Moves the picked notes (from `source`) to the end of `destination`, highest position first, so
 * they arrive in reverse of their order on screen; each moved note gets `updatedAt` = now.
 * Nothing moves when the destination is the source itself. Gives the number moved.
 */
export function moveNotes(source, picked, destination, now = Date.now()) {
  if (source === destination) return 0;
  let moved = 0;
  for (const { index } of [...picked].sort((a, b) => b.index - a.index)) {
    const [note] = source.splice(index, 1);
    note.updatedAt = now;
    destination.push(note);
    moved += 1;
  }
  return moved;
}

/** The Markdown file of the picked notes: a heading and the body of each, between rules. */
export function selectedNotesMarkdown(notes, toMarkdown) {
  return notes
    .map((note) => `# ${note.title || UNTITLED}\n\n${toMarkdown(note.content ?? "")}`)
    .join("\n\n---\n\n");
}
