// The statistics window (`stats-modal`): the figures are counted afresh each time it opens. When
// the notes were not prepared ahead (a new list just arrived) the window shows at once with the
// figures the list itself gives, and the bodies' figures follow a few milliseconds at a time.

import { notesState } from "../state/notes.js";
import { settings } from "../state/settings.js";
import { closeOnBackdrop } from "../widgets/dialog-window.js";
import { byId, makeElement } from "../widgets/dom.js";
import { t } from "../widgets/interface-text.js";
import { idleWork } from "../rules/idle-work.js";
import { countStats, lastEditedLine, prepareStats, statCards } from "./stats-rules.js";

const locale = () => globalThis.VeloraI18n?.locale ?? "tr-TR";

// A label that agrees with its figure ("1 Section", "2 Sections") is looked up with the figure;
// Turkish labels do not change with it.
const labelOf = ({ label, count }) =>
  count !== null && globalThis.VeloraI18n?.lang === "en" ? t(`${count} · ${label}`) : t(label);

function renderStats(stats) {
  const grid = byId("stats-grid");
  // The window writes its labels in the interface language itself.
  grid.setAttribute("data-i18n-drawn", "");
  grid.replaceChildren(
    ...statCards(stats, locale()).map((entry) => {
      const card = makeElement("div", entry.accent ? "stat-card accent" : "stat-card");
      card.append(
        makeElement("div", "stat-value", t(entry.value)),
        makeElement("div", "stat-label", labelOf(entry)),
      );
      return card;
    }),
  );
  byId("stats-note").textContent = lastEditedLine(stats, locale());
}

/** One note's counts per step, ahead of the next opening (see start/prepare-when-idle.js). */
export const prepareStatistics = () => prepareStats(notesState.sections);

// Counting this long at the opening still shows every figure in its first frame.
const OPENING_BUDGET_MS = 40;
let counting = null;
const countRest = idleWork(() => counting(), { idle: (run) => setTimeout(run, 0) });

export function openStats() {
  const modal = byId("stats-modal");
  if (!modal) return;
  const stats = {};
  const steps = countStats(notesState.sections, settings.hiddenSections, stats);
  const stopAt = performance.now() + OPENING_BUDGET_MS;
  while (!steps.next().done && performance.now() < stopAt) continue;
  renderStats(stats);
  if (stats.counting) {
    counting = function* rest() {
      while (!steps.next().done) yield;
      if (!modal.hidden) renderStats(stats);
    };
    countRest();
  }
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
