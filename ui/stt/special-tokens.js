// The special tokens record `sp` from engine.json. The file is outside input: every id is
// checked here, before it indexes anything.

function tokenId(value, name) {
  if (!Number.isInteger(value) || value < 0) {
    throw new Error(`engine.json: geçersiz belirteç kimliği: ${name}`);
  }
  return value;
}

function tokenMap(map, name, required) {
  if (!map || typeof map !== "object") throw new Error(`engine.json: ${name} eksik`);
  for (const key of required) {
    if (!Object.hasOwn(map, key)) throw new Error(`engine.json: ${name}.${key} eksik`);
  }
  const copy = {};
  for (const [key, value] of Object.entries(map)) copy[key] = tokenId(value, `${name}.${key}`);
  return copy;
}

/** pad, bos, eos, unk; copies of the lang and style maps; control: their ids, languages first. */
export function specialTokens(meta) {
  if (!meta || typeof meta !== "object") throw new Error("engine.json: ayarlar okunamadı");
  const lang = tokenMap(meta.lang, "lang", ["tr", "en", "mix"]);
  const style = tokenMap(meta.style, "style", ["cased"]);
  return {
    pad: tokenId(meta.pad, "pad"),
    bos: tokenId(meta.bos, "bos"),
    eos: tokenId(meta.eos, "eos"),
    unk: tokenId(meta.unk, "unk"),
    lang,
    style,
    control: [...Object.values(lang), ...Object.values(style)],
  };
}
