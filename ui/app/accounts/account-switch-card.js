// The full-window card shown while the window switches to another account.

import { accountInitial } from "../rules/account-rules.js";
import { makeElement } from "../widgets/dom.js";

const FADE_MS = 170;
let current = null;

export function hideSwitchCard() {
  const card = current;
  if (!card) return;
  current = null;
  card.classList.remove("visible");
  setTimeout(() => card.remove(), FADE_MS);
}

export function showSwitchCard(entry) {
  hideSwitchCard();
  const overlay = makeElement("div", "account-switch-overlay");
  overlay.setAttribute("role", "status");
  overlay.setAttribute("aria-live", "polite");
  const card = makeElement("div", "account-switch-card");
  const badge = makeElement("div", "account-switch-badge");
  badge.append(
    makeElement("span", "account-switch-ring"),
    makeElement("span", "account-switch-initial", accountInitial(entry, "V")),
  );
  card.append(
    badge,
    makeElement("div", "account-switch-title", "Hesap değiştiriliyor"),
    makeElement("div", "account-switch-email", entry?.email || "Yeni hesap hazırlanıyor"),
    makeElement("div", "account-switch-status", "Bağlantı kuruluyor"),
    makeElement("div", "account-switch-progress"),
  );
  overlay.appendChild(card);
  globalThis.document.body.appendChild(overlay);
  current = overlay;
  requestAnimationFrame(() => {
    if (current === overlay) overlay.classList.add("visible");
  });
}
