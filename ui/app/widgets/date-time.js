// A moment as the windows show it: medium date and short time in the interface's locale, with one
// formatter per locale made once per page.

const formats = new Map();

export function formatDateTime(ms) {
  const locale = globalThis.VeloraI18n?.locale ?? "tr-TR";
  let format = formats.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" });
    formats.set(locale, format);
  }
  return format.format(ms);
}
