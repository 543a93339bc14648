// The statistics window (`stats-modal`): the figures are counted afresh each time it opens.

import { notesState } from "../state/notes.js";
import { settings } from "../state/settings.js";
import { closeOnBackdrop } from "../widgets/dialog-window.js";
import { byId, makeElement } from "../widgets/dom.js";
import { computeStats, lastEditedLine, prepareStats, statCards } from "./stats-rules.js";

const locale = () => globalThis.VeloraI18n?.locale ?? "tr-TR";

function renderStats(stats) {
  const grid = byId("stats-grid");
  grid.replaceChildren(
    ...statCards(stats, locale()).map(({ label, value, accent }) => {
      const card = makeElement("div", accent ? "stat-card accent" : "stat-card");
      card.append(makeElement("div", "stat-value", value), makeElement("div", "stat-label", label));
      return card;
    }),
  );
  byId("stats-note").textContent = lastEditedLine(stats, locale());
}

/** One note's counts per step, ahead of the next opening (see start/prepare-when-idle.js). */
export const prepareStatistics = () => prepareStats(notesState.sections);

export function openStats() {
  const modal = byId("stats-modal");
  if (!modal) return;
  renderStats(computeStats(notesState.sections, settings.hiddenSections));
  modal.hidden = false;
  byId("stats-close")?.focus({ preventScroll: true });
}

export function closeStats() {
  const modal = byId("stats-modal");
  if (modal) modal.hidden = true;
}

export function bindStatsWindow() {
  const modal = byId("stats-modal");
  if (!modal) return;
  byId("stats-close").addEventListener("click", closeStats);
  closeOnBackdrop(modal, closeStats);
}
