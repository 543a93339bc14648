import { test } from "node:test";
import assert from "node:assert/strict";
import {
  MAX_AUDIO_SECONDS,
  downmix,
  exceedsAudioLimit,
  resampleTo16k,
  toMono16k,
} from "../../../ui/stt/audio-convert.js";

// The recipe written out the slow way: a window summed afresh for every sample, the position of
// every output sample found by multiplication.
function reference(channels, rate) {
  const n = Math.min(...channels.map((c) => c.length));
  const mono = Array.from({ length: n }, (_, i) =>
    channels.reduce((sum, c) => sum + c[i] / channels.length, 0),
  );
  if (rate === 16000) return mono;
  const ratio = rate / 16000;
  const width = ratio > 1 ? Math.max(1, Math.round(ratio)) : 1;
  const smoothed = mono.map((_, i) => {
    const from = Math.max(0, i - width + 1);
    const window = mono.slice(from, i + 1);
    return window.reduce((a, b) => a + b, 0) / window.length;
  });
  const length = Math.max(0, Math.floor((n - 1) / ratio));
  return Array.from({ length }, (_, i) => {
    const at = Math.floor(i * ratio);
    const next = Math.min(at + 1, n - 1);
    return smoothed[at] + (smoothed[next] - smoothed[at]) * (i * ratio - at);
  });
}

const tone = (rate, seconds, hz, amplitude = 0.5, phase = 0) =>
  Float32Array.from(
    { length: Math.round(rate * seconds) },
    (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / rate + phase),
  );

const RATES = [8000, 16000, 22050, 44100, 48000];
const LAYOUTS = [
  ["mono", (rate) => [tone(rate, 0.2, 440)]],
  ["stereo", (rate) => [tone(rate, 0.2, 440), tone(rate, 0.2, 660, 0.3, 1)]],
];

for (const rate of RATES) {
  for (const [layout, make] of LAYOUTS) {
    test(`${rate} Hz ${layout} matches the reference recipe`, () => {
      const channels = make(rate);
      const out = toMono16k(channels, rate);
      const expected = reference(channels, rate);
      assert.equal(out.length, expected.length);
      let worst = 0;
      for (let i = 0; i < out.length; i++) worst = Math.max(worst, Math.abs(out[i] - expected[i]));
      assert.ok(worst < 1e-6, `largest difference ${worst}`);
    });

    test(`${rate} Hz ${layout} sounds like the same tones at 16 kHz`, () => {
      const out = toMono16k(make(rate), rate);
      // The running mean ends at each sample, so it lags by half its width less one sample.
      const ratio = rate / 16000;
      const lag = ratio > 1 ? (Math.round(ratio) - 1) / 2 / rate : 0;
      const stereo = layout === "stereo";
      let worst = 0;
      for (let i = 0; i < out.length; i++) {
        const t = i / 16000 - lag;
        const left = 0.5 * Math.sin(2 * Math.PI * 440 * t);
        const right = 0.3 * Math.sin(2 * Math.PI * 660 * t + 1);
        const expected = stereo ? (left + right) / 2 : left;
        if (t >= 0) worst = Math.max(worst, Math.abs(out[i] - expected));
      }
      // Linear interpolation and the mean's own damping stay well under 1% of full scale.
      assert.ok(worst < 0.01, `largest difference ${worst}`);
    });
  }
}

test("the cases the recipe names", () => {
  const n = 1000;
  const ramp = Float32Array.from({ length: n }, (_, i) => i / n);
  // 8 kHz: no smoothing, steps of half a sample, 2n - 2 samples from n.
  const up = resampleTo16k(ramp, 8000);
  assert.equal(up.length, 2 * n - 2);
  assert.ok(Math.abs(up[1] - (ramp[0] + ramp[1]) / 2) < 1e-7);
  // 48 kHz: every third sample of the 3-sample running mean.
  const down = resampleTo16k(ramp, 48000);
  assert.equal(down.length, Math.floor((n - 1) / 3));
  assert.ok(Math.abs(down[5] - (ramp[13] + ramp[14] + ramp[15]) / 3) < 1e-7);
  // 44.1 kHz: steps of 2.75625 source samples over a 3-sample running mean.
  const odd = resampleTo16k(ramp, 44100);
  assert.equal(odd.length, Math.floor((n - 1) / 2.75625));
  const at = 2.75625 * 4;
  const mean = (i) => (ramp[i - 2] + ramp[i - 1] + ramp[i]) / 3;
  const expected = mean(11) + (mean(12) - mean(11)) * (at - 11);
  assert.ok(Math.abs(odd[4] - expected) < 1e-7);
  // 16 kHz mono passes unchanged; stereo is only averaged.
  assert.deepEqual(toMono16k([ramp], 16000), ramp);
  const other = Float32Array.from(ramp, (v) => -v / 2);
  assert.deepEqual(
    toMono16k([ramp, other], 16000),
    Float32Array.from(ramp, (v, i) => v / 2 + other[i] / 2),
  );
  // One sample at another rate gives nothing; nothing gives nothing.
  assert.equal(toMono16k([new Float32Array([0.5])], 44100).length, 0);
  assert.equal(toMono16k([new Float32Array(0)], 48000).length, 0);
});

test("down-mixing averages the channels sample by sample", () => {
  const mono = downmix([
    new Float32Array([1, 0.5, -1]),
    new Float32Array([0, 0.5, 1]),
    new Float32Array([0.5, -1, 0]),
  ]);
  assert.deepEqual(
    Array.from(mono, (v) => Math.round(v * 1e6) / 1e6 + 0),
    [0.5, 0, 0],
  );
});

test("probed and decoded lengths get two seconds of slack past five minutes", () => {
  const cases = [
    [MAX_AUDIO_SECONDS, false],
    [300.5, false],
    [302, false],
    [302.001, true],
    [Infinity, false], // an unknown length is checked after decoding instead
    [NaN, false],
  ];
  for (const [seconds, exceeds] of cases) {
    assert.equal(exceedsAudioLimit(seconds), exceeds, `${seconds} s`);
  }
});
