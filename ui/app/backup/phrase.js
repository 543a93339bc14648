// Messages that carry counts, file names or host texts. The interface's translator looks whole
// texts up, so such a message is put together from its pieces, each fixed piece (and each count,
// which the unit rules turn) translated on its own; what belongs to the user stays as written.

const translate = (text) => {
  const t = globalThis.VeloraI18n?.t;
  return typeof t === "function" ? t(text) : text;
};

/** User content inside a message (a file name): never translated. */
export const verbatim = (text) => ({ verbatim: String(text) });

export function phrase(...pieces) {
  return pieces.map((p) => (typeof p === "string" ? translate(p) : p.verbatim)).join("");
}
