// Speech made at test time and the measures that tell whether samples are that speech: espeak-ng
// for the voice, GStreamer for an MP3 of it, an independent band-limited resampler for the
// reference, and alignment by cross-correlation.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";

/** A Turkish sentence spoken by espeak-ng into DIR/NAME.wav (mono, 16-bit, 22 050 Hz). */
export function speakToWav(dir, name, text) {
  const file = path.join(dir, `${name}.wav`);
  execFileSync("espeak-ng", ["-v", "tr", "-s", "160", "-w", file, text]);
  return file;
}

/** The WAV as an MP3 (GStreamer's LAME encoder), beside it. */
export function wavToMp3(wav) {
  const mp3 = wav.replace(/\.wav$/, ".mp3");
  execFileSync("gst-launch-1.0", [
    "-q",
    "filesrc",
    `location=${wav}`,
    "!",
    "wavparse",
    "!",
    "audioconvert",
    "!",
    "lamemp3enc",
    "target=bitrate",
    "bitrate=128",
    "!",
    "filesink",
    `location=${mp3}`,
  ]);
  return mp3;
}

/** Samples (-1 … 1) and rate of a mono 16-bit PCM WAV file. */
export function readWav(file) {
  const bytes = readFileSync(file);
  let at = 12;
  let rate = 0;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString("ascii", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "fmt ") rate = bytes.readUInt32LE(at + 12);
    if (id === "data") {
      // espeak-ng writes a streaming header whose data size may be 0 or too large.
      const end = size > 0 && at + 8 + size <= bytes.length ? at + 8 + size : bytes.length;
      const count = Math.floor((end - at - 8) / 2);
      const samples = new Float64Array(count);
      for (let i = 0; i < count; i++) samples[i] = bytes.readInt16LE(at + 8 + 2 * i) / 32768;
      return { rate, samples };
    }
    at += 8 + size + (size % 2);
  }
  throw new Error(`${file}: no data chunk`);
}

/** Lanczos (a = 8) resampling to 16 kHz with the kernel widened against aliasing. */
export function reference16k(samples, rate) {
  const ratio = rate / 16000;
  const scale = Math.max(1, ratio);
  const a = 8;
  const sinc = (x) => (x === 0 ? 1 : Math.sin(Math.PI * x) / (Math.PI * x));
  const out = new Float64Array(Math.floor(samples.length / ratio));
  for (let i = 0; i < out.length; i++) {
    const center = i * ratio;
    const from = Math.ceil(center - a * scale);
    const to = Math.floor(center + a * scale);
    let sum = 0;
    let weights = 0;
    for (let j = Math.max(0, from); j <= Math.min(samples.length - 1, to); j++) {
      const x = (j - center) / scale;
      const w = sinc(x) * sinc(x / a);
      sum += samples[j] * w;
      weights += w;
    }
    out[i] = weights ? sum / weights : 0;
  }
  return out;
}

const FRAME = 320; // 20 ms at 16 kHz

function envelope(x) {
  const frames = Math.floor(x.length / FRAME);
  const out = new Float64Array(frames);
  for (let f = 0; f < frames; f++) {
    let sum = 0;
    for (let i = f * FRAME; i < (f + 1) * FRAME; i++) sum += x[i] * x[i];
    out[f] = Math.sqrt(sum / FRAME);
  }
  return out;
}

/** Pearson correlation of two equally long series. */
function pearson(a, b) {
  const n = Math.min(a.length, b.length);
  let ma = 0;
  let mb = 0;
  for (let i = 0; i < n; i++) {
    ma += a[i] / n;
    mb += b[i] / n;
  }
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < n; i++) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) ** 2;
    bb += (b[i] - mb) ** 2;
  }
  return ab / Math.sqrt(aa * bb || 1);
}

/** Normalised cross-correlation of `ref` against `signal` starting at `lag`. */
function correlationAt(signal, ref, lag) {
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < ref.length; i++) {
    const s = signal[lag + i];
    ab += s * ref[i];
    aa += s * s;
    bb += ref[i] * ref[i];
  }
  return ab / Math.sqrt(aa * bb || 1);
}

/**
 * Where `ref` (16 kHz) sits in `signal`, searched from `from` to `to` (samples): first on 20 ms
 * energy envelopes, then sample by sample around the best frame. Answers the lag, the waveform
 * correlation there and the correlation of the two energy envelopes.
 */
export function align(signal, ref, from = 0, to = signal.length - ref.length) {
  const last = Math.min(to, signal.length - ref.length);
  if (last < from) throw new Error("the signal is shorter than the reference");
  const envSignal = envelope(signal);
  const envRef = envelope(ref);
  let coarse = from;
  let best = -Infinity;
  for (let f = Math.ceil(from / FRAME); f <= Math.floor(last / FRAME); f++) {
    const r = pearson(envSignal.subarray(f, f + envRef.length), envRef);
    if (r > best) {
      best = r;
      coarse = f * FRAME;
    }
  }
  let lag = coarse;
  let waveform = -Infinity;
  for (let l = Math.max(from, coarse - 2 * FRAME); l <= Math.min(last, coarse + 2 * FRAME); l++) {
    const r = correlationAt(signal, ref, l);
    if (r > waveform) {
      waveform = r;
      lag = l;
    }
  }
  const envelopeCorrelation = pearson(envelope(signal.subarray(lag, lag + ref.length)), envRef);
  return { lag, waveform, envelope: envelopeCorrelation };
}
