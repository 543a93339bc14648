// The guide's content tables (made at build time from the guide's Markdown sources). Either may
// be missing from a build; the guide then does without it.

const loadTable = (load) =>
  load().then(
    (module) => module.default ?? null,
    () => null,
  );

/** `{ tr, en }`: the Turkish and the English content table, each null when absent. */
export async function loadGuideContent({
  turkish = () => import("./guide-content.js"),
  english = () => import("./guide-content.en.js"),
} = {}) {
  const [tr, en] = await Promise.all([loadTable(turkish), loadTable(english)]);
  return { tr, en };
}
