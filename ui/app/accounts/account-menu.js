// The account block at the foot of the sidebar and its menu: switching to, removing, adding and
// signing out of accounts. Every account change ends in a reload, so the window first writes its
// unsaved notes and settings to the device, without waiting for the backend.

import { accountInitial, accountSecondLine, activeAccount } from "../rules/account-rules.js";
import { hideSwitchCard, showSwitchCard } from "./account-switch-card.js";
import { byId, makeElement } from "../widgets/dom.js";
import { cancelScheduledSave, snapshotEditor } from "../editor/editor.js";
import { persistSectionsLocal } from "../state/notes.js";
import { settings } from "../state/settings.js";
import { showToast } from "../widgets/toast.js";

const CHECK_CONNECTION = "Bağlantını kontrol et.";
let lastCount = 0;

const auth = () => globalThis.veloraAuth;
const menu = () => byId("account-menu");

function listAccounts() {
  try {
    return auth()?.listAccounts() ?? [];
  } catch {
    return [];
  }
}

export async function persistBeforeAccountChange(api = globalThis.api) {
  cancelScheduledSave();
  snapshotEditor();
  await Promise.all([
    persistSectionsLocal(api).catch(() => {}),
    api
      .saveLocal("settings", { ...settings, hiddenSections: { ...settings.hiddenSections } })
      .catch(() => {}),
  ]);
}

function closeMenu() {
  const m = menu();
  if (!m || m.hidden) return;
  m.hidden = true;
  byId("btn-switch-account")?.setAttribute("aria-expanded", "false");
}

function openMenu() {
  renderAccountList();
  menu().hidden = false;
  byId("btn-switch-account").setAttribute("aria-expanded", "true");
}

function accountRow(entry, isActive) {
  const row = makeElement("div", `account-row${isActive ? " active" : ""}`);
  row.tabIndex = 0;
  row.setAttribute("role", "menuitem");
  row.title = isActive ? "Etkin hesap" : `${entry.email} hesabına geç`;
  const text = makeElement("div", "account-row-text");
  text.appendChild(makeElement("div", "account-row-email", entry.email || "Hesap"));
  const second = accountSecondLine(entry);
  if (second) text.appendChild(makeElement("div", "account-row-name", second));
  row.append(makeElement("span", "account-avatar", accountInitial(entry)), text);
  if (isActive) {
    const check = makeElement("span", "account-row-check", "✓");
    check.title = "Etkin";
    row.appendChild(check);
  } else {
    const remove = makeElement("button", "account-row-remove", "×");
    remove.type = "button";
    remove.title = "Bu hesabı bu cihazdan kaldır";
    remove.setAttribute("aria-label", "Hesabı kaldır");
    remove.addEventListener("click", (event) => {
      event.stopPropagation();
      removeFromDevice(entry);
    });
    row.appendChild(remove);
  }
  const act = () => (isActive ? closeMenu() : switchTo(entry));
  row.addEventListener("click", act);
  row.addEventListener("keydown", (event) => {
    if (event.target !== row || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    act();
  });
  return row;
}

export function renderAccountList() {
  const accounts = listAccounts();
  lastCount = accounts.length;
  const active = activeAccount(accounts);
  byId("sidebar-account-email").textContent = active?.email ?? "";
  byId("sidebar-account-avatar").textContent = active ? accountInitial(active) : "👤";
  const list = byId("account-menu-list");
  list.replaceChildren();
  if (accounts.length === 0) {
    list.appendChild(makeElement("div", "account-empty", "Bu cihazda kayıtlı hesap yok."));
    return;
  }
  for (const entry of accounts) list.appendChild(accountRow(entry, entry === active));
}

async function switchTo(entry) {
  closeMenu();
  showSwitchCard(entry);
  await persistBeforeAccountChange();
  let failure = null;
  try {
    const result = await auth().switchAccount(entry.uid);
    if (result?.ok === false) failure = result.error || CHECK_CONNECTION;
  } catch {
    failure = CHECK_CONNECTION;
  }
  hideSwitchCard();
  if (failure) showToast({ title: "Hesap değiştirilemedi", detail: failure, kind: "danger" });
}

async function removeFromDevice(entry) {
  closeMenu();
  const ok = await globalThis.api.confirm({
    title: "Hesabı bu cihazdan kaldır",
    kicker: "HESAP",
    tone: "account",
    icon: "account",
    message: `${entry.email || "Bu hesap"} bu cihazdan kaldırılsın mı?`,
    detail: "Notların bulutta güvende kalır. Tekrar giriş yapmak için e-posta kodu gerekir.",
    subject: entry.email,
    confirmLabel: "Hesabı kaldır",
    cancelLabel: "Vazgeç",
  });
  if (!ok) return;
  await persistBeforeAccountChange();
  try {
    const result = await auth().removeAccount(entry.uid);
    if (result?.ok === false) {
      showToast({
        title: "Hesap kaldırılamadı",
        detail: result.error || "Tekrar dene.",
        kind: "danger",
      });
      return;
    }
    renderAccountList();
    showToast({
      title: "Hesap bu cihazdan kaldırıldı",
      detail: `${entry.email} · notlar bulutta güvende.`,
      kind: "account",
    });
  } catch {
    showToast({ title: "Hesap kaldırılamadı", detail: CHECK_CONNECTION, kind: "danger" });
  }
}

async function addAccount() {
  closeMenu();
  await persistBeforeAccountChange();
  const ui = globalThis.veloraAuthUI;
  if (typeof ui?.openAddAccount === "function") ui.openAddAccount();
  else showToast("Hesap ekleme bu sürümde kullanılamıyor.", null, null, 4000);
}

async function signOut() {
  closeMenu();
  const ok = await globalThis.api.confirm({
    title: "Çıkış Yap",
    message: "Bu hesaptan çıkış yapılsın mı?",
    detail:
      lastCount > 1
        ? "Bu cihazdaki diğer hesaplar açık kalır. Notların güvende; aynı hesapla tekrar giriş yapınca geri gelir."
        : "Notların güvende; aynı hesapla tekrar giriş yapınca geri gelir.",
    confirmLabel: "Çıkış Yap",
  });
  if (!ok) return;
  await persistBeforeAccountChange();
  try {
    await auth().signOut();
  } catch {
    // The vault clears the account and reloads even when the backend cannot be reached.
  }
}

/** Runs once at start after sign-in: draws the block and wires the menu. */
export function setupAccountMenu(doc = globalThis.document) {
  const block = byId("sidebar-account");
  const toggle = byId("btn-switch-account");
  if (!block || !toggle || !menu()) return;
  renderAccountList();
  toggle.addEventListener("click", () => (menu().hidden ? openMenu() : closeMenu()));
  byId("btn-add-account")?.addEventListener("click", addAccount);
  byId("btn-logout")?.addEventListener("click", signOut);
  doc.addEventListener("click", (event) => {
    if (!menu().hidden && !(event.target instanceof Node && block.contains(event.target)))
      closeMenu();
  });
  doc.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "Escape" || menu().hidden) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      closeMenu();
    },
    true,
  );
}
