// Decoded sound to what the engine takes: 16 kHz, mono, 32-bit float samples, and the length
// limits recordings and files must keep. Pure: no page, no platform.

export const TARGET_RATE = 16000;
/** Longest audio accepted, in seconds (5 minutes). */
export const MAX_AUDIO_SECONDS = 300;
/** Probed and decoded lengths get this much slack: containers round their durations. */
export const AUDIO_TOLERANCE_SECONDS = 2;
export const MIN_AUDIO_SECONDS = 0.35;
export const MAX_RECORD_SECONDS = 120;
export const MAX_FILE_BYTES = 200 * 1024 * 1024;

export const FILE_TOO_LONG = "Ses dosyası çok uzun (en fazla 5 dakika). Daha kısa bir parça dene.";

/** A probed or decoded length past the limit and its slack. */
export function exceedsAudioLimit(seconds) {
  return Number.isFinite(seconds) && seconds > MAX_AUDIO_SECONDS + AUDIO_TOLERANCE_SECONDS;
}

/** The average of all channels, sample by sample. */
export function downmix(channels) {
  const count = channels.length;
  if (count === 1) return Float32Array.from(channels[0]);
  const length = Math.min(...channels.map((channel) => channel.length));
  const mono = new Float32Array(length);
  for (const channel of channels) {
    for (let i = 0; i < length; i++) mono[i] += channel[i] / count;
  }
  return mono;
}

// Running mean of `width` samples ending at each sample; the first ones average what exists.
function smooth(samples, width) {
  if (width <= 1) return samples;
  const out = new Float64Array(samples.length);
  let sum = 0;
  for (let i = 0; i < samples.length; i++) {
    sum += samples[i];
    if (i >= width) sum -= samples[i - width];
    out[i] = sum / Math.min(i + 1, width);
  }
  return out;
}

/**
 * Mono samples at `rate` to 16 kHz: a running mean against aliasing when going down, then
 * linear interpolation at steps of rate / 16000 source samples.
 */
export function resampleTo16k(mono, rate) {
  if (rate === TARGET_RATE) return mono instanceof Float32Array ? mono : Float32Array.from(mono);
  const ratio = rate / TARGET_RATE;
  const n = mono.length;
  const length = Math.floor((n - 1) / ratio);
  if (!(length >= 1)) return new Float32Array(0);
  const smoothed = ratio > 1 ? smooth(mono, Math.max(1, Math.round(ratio))) : mono;
  const out = new Float32Array(length);
  for (let i = 0; i < length; i++) {
    const position = i * ratio;
    const at = Math.floor(position);
    const next = Math.min(at + 1, n - 1);
    const fraction = position - at;
    out[i] = smoothed[at] + (smoothed[next] - smoothed[at]) * fraction;
  }
  return out;
}

/** Decoded channels at `rate` to the engine's 16 kHz mono samples. */
export function toMono16k(channels, rate) {
  return resampleTo16k(downmix(channels), rate);
}
