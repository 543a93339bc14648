// Pure rules of the account menu.

/**
 * First character of the name, else of the e-mail, upper-cased by the interface language's rules
 * (Turkish: i → İ); `fallback` when neither is known.
 */
export function accountInitial(
  entry,
  fallback = "?",
  locale = globalThis.VeloraI18n?.locale ?? "tr-TR",
) {
  const source = String(entry?.name ?? "").trim() || String(entry?.email ?? "").trim();
  const first = [...source][0];
  return first ? first.toLocaleUpperCase(locale) : fallback;
}

/** The entry the block shows: the first marked active, else the first. */
export const activeAccount = (accounts) => accounts.find((a) => a?.active) ?? accounts[0] ?? null;

/** The second line of a row: the name, when there is one that differs from the e-mail. */
export function accountSecondLine(entry) {
  const name = String(entry?.name ?? "");
  return name && name !== entry?.email ? name : "";
}
