// The dictation panel's pure rules: the user messages its failures become, the sizes, times and
// hints it shows, the recognition language, and what it asks of the device (beam width, threads).

const UNKNOWN = "bilinmeyen hata";

export const LANGS = ["mix", "tr", "en"];
export const LANG_KEY = "velora_stt_lang";

/** A stored `tr`, `en` or `mix`; anything else reads as `mix`. */
export function readLang(stored) {
  return LANGS.includes(stored) ? stored : "mix";
}

export const LANG_TOASTS = {
  tr: "Dil: Türkçe",
  en: "Dil: İngilizce",
  mix: "Dil: Otomatik (Türkçe + İngilizce)",
};

const MOBILE = /android|iphone|ipad|ipod|mobile|windows phone/i;

export function isMobileDevice(userAgent = "") {
  return MOBILE.test(userAgent);
}

export function beamForDevice(userAgent = "") {
  return isMobileDevice(userAgent) ? 4 : 5;
}

/**
 * Compute threads asked of the worker: several only where the page may share memory with the
 * runtime's own threads (cross-origin isolated), one otherwise.
 */
export function computeThreads({ isolated, sharedMemory, processors }) {
  if (!isolated || !sharedMemory) return 1;
  if (!Number.isInteger(processors) || processors < 1) return 2;
  return Math.max(2, Math.min(4, processors - 1));
}

/** 55 951 728 → "56,0 MB"; 84 344 → "84 KB"; 540 → "540 B". */
export function formatBytes(bytes) {
  if (bytes >= 1e6) return `${(bytes / 1e6).toFixed(1).replace(".", ",")} MB`;
  if (bytes >= 1000) return `${Math.round(bytes / 1000)} KB`;
  return `${bytes} B`;
}

/** Whole seconds as "mm:ss". */
export function formatTimer(seconds) {
  const whole = Math.max(0, Math.floor(seconds));
  const two = (n) => String(n).padStart(2, "0");
  return `${two(Math.floor(whole / 60))}:${two(whole % 60)}`;
}

const oneDecimal = (value) => value.toFixed(1).replace(".", ",");

/** "(4,2 sn ses · 1,3 sn’de çözüldü)" */
export function resultHint(seconds, ms) {
  return `(${oneDecimal(seconds)} sn ses · ${oneDecimal(ms / 1000)} sn’de çözüldü)`;
}

/** The download's status line: done / total and the file being fetched. */
export function downloadStatus(done, total, file) {
  const name = file?.path ? ` · ${file.path.split("/").pop()}` : "";
  return `${formatBytes(done)} / ${formatBytes(total)}${name}`;
}

export function downloadPercent(done, total) {
  return total > 0 ? Math.round((done / total) * 100) : 0;
}

/** The main view's footer: where the model is, its size and the day it was installed. */
/**
 * The model's name in the download view. The generated stand-in's graphs are seeded noise, so a
 * build that serves it says so rather than naming the real model.
 */
export function modelTitle(model) {
  return model.test ? "Deneme modeli (gerçek tanıma yapmaz)" : "Vesmo-small ses tanıma modeli";
}

export function footerText(manifest, totalBytes, locale) {
  if (!manifest) return "Model cihazda saklanır.";
  const bytes = Number(manifest.bytes) || totalBytes;
  const installed = new Date(manifest.installedAt);
  const day = Number.isNaN(installed.getTime())
    ? ""
    : installed.toLocaleDateString(locale, { day: "2-digit", month: "2-digit", year: "numeric" });
  return `Model cihazda · ${formatBytes(bytes)} · ${day}`;
}

// Microphone refusals by the platform's error name. Names the platform uses beyond the usual
// ones go to the nearest message: a device that cannot meet the asked settings (what a machine
// without a sound device reports) counts as no microphone; a device that failed to start after
// being granted counts as one held elsewhere.
const MICROPHONE_MESSAGES = [
  [
    ["NotAllowedError", "PermissionDeniedError"],
    "Mikrofon izni verilmedi. Tarayıcı/uygulama ayarlarından Velora için mikrofon iznini aç.",
  ],
  [
    [
      "NotFoundError",
      "DevicesNotFoundError",
      "OverconstrainedError",
      "ConstraintNotSatisfiedError",
    ],
    "Cihazda mikrofon bulunamadı.",
  ],
  [
    ["NotReadableError", "TrackStartError", "AbortError"],
    "Mikrofon başka bir uygulama tarafından kullanılıyor.",
  ],
  [["SecurityError"], "Mikrofon için güvenli bağlantı (https) gerekiyor."],
];

export function microphoneMessage(error) {
  const name = error?.name ?? "";
  for (const [names, message] of MICROPHONE_MESSAGES) {
    if (names.includes(name)) return message;
  }
  return `Mikrofon açılamadı: ${error?.message || UNKNOWN}`;
}

const NEEDS_SIMD = /simd|no available backend|webassembly|wasm/i;
const NO_MEMORY = /memory|oom|allocation|rangeerror/i;

/** The speech engine's own text as the user reads it, after the panel's prefixes. */
export function engineMessage(text) {
  const message = String(text ?? "");
  if (NEEDS_SIMD.test(message)) {
    return "Bu tarayıcı/cihaz ses tanımayı desteklemiyor (WebAssembly SIMD gerekli). Safari 16.4+ veya güncel Chrome/Edge kullan.";
  }
  if (NO_MEMORY.test(message)) {
    return "Cihazda yeterli bellek yok. Diğer uygulamaları kapatıp tekrar dene.";
  }
  return message || UNKNOWN;
}

const SHOWN_AS_IS = /çok uzun|en fazla 5 dakika|en az birkaç kelime/;
const UNDECODABLE = /decodeaudiodata|unable to decode|encodingerror/i;

/** What a failed recording or file shows. */
export function processingMessage(error) {
  const message = String(error?.message ?? error ?? "");
  const named = `${error?.name ?? ""} ${message}`;
  if (SHOWN_AS_IS.test(message)) return message;
  if (UNDECODABLE.test(named)) {
    return "Bu ses dosyası okunamadı. MP3, M4A, WAV veya OGG formatlarından birini dene.";
  }
  if (NO_MEMORY.test(named)) {
    return "Cihazda yeterli bellek yok. Diğer uygulamaları kapatıp daha kısa bir kayıtla tekrar dene.";
  }
  return `Ses işlenemedi: ${message || UNKNOWN}`;
}
