// A recording or chosen file to the engine's samples: the container's duration from its metadata,
// decoding with the platform's audio decoder, and the conversion to 16 kHz mono.
import { FILE_TOO_LONG, exceedsAudioLimit, toMono16k } from "./audio-convert.js";

const PROBE_TIMEOUT_MS = 2500;

/** The file's duration in seconds from its metadata, or null (error, unknown, or too slow). */
export function probeDuration(win, file, timeoutMs = PROBE_TIMEOUT_MS) {
  return new Promise((resolve) => {
    let address = "";
    let audio = null;
    let timer = 0;
    const finish = (seconds) => {
      win.clearTimeout(timer);
      if (audio) {
        audio.onloadedmetadata = null;
        audio.onerror = null;
        audio.removeAttribute("src");
      }
      if (address) win.URL.revokeObjectURL(address);
      address = "";
      resolve(Number.isFinite(seconds) ? seconds : null);
    };
    try {
      address = win.URL.createObjectURL(file);
      audio = win.document.createElement("audio");
      audio.preload = "metadata";
      audio.onloadedmetadata = () => finish(audio.duration);
      audio.onerror = () => finish(null);
      timer = win.setTimeout(() => finish(null), timeoutMs);
      audio.src = address;
    } catch {
      finish(null);
    }
  });
}

// The decoder in both its callback and its promise forms; only its first answer counts.
function decodeWith(context, bytes) {
  return new Promise((resolve, reject) => {
    let settled = false;
    const once = (settle) => (value) => {
      if (settled) return;
      settled = true;
      settle(value);
    };
    const ok = once(resolve);
    const fail = once((error) => reject(error ?? new Error("decodeAudioData failed")));
    try {
      context.decodeAudioData(bytes, ok, fail)?.then?.(ok, fail);
    } catch (error) {
      fail(error);
    }
  });
}

/** Decodes the whole blob in a fresh audio context (always closed) into 16 kHz mono samples. */
export async function decodeToSamples(win, blob) {
  const bytes = await blob.arrayBuffer();
  const Context = win.AudioContext ?? win.webkitAudioContext;
  const context = new Context();
  let decoded;
  try {
    decoded = await decodeWith(context, bytes);
  } finally {
    context.close?.().catch(() => {});
  }
  if (exceedsAudioLimit(decoded.duration)) throw new Error(FILE_TOO_LONG);
  const channels = Array.from({ length: decoded.numberOfChannels }, (_, i) =>
    decoded.getChannelData(i),
  );
  return toMono16k(channels, decoded.sampleRate);
}
