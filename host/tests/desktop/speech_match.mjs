// Where the speech of a WAV file sits in samples the recognition worker was handed, for the
// desktop tests: `node speech_match.mjs SAMPLES.f32 SPEECH.wav` prints as JSON the samples'
// length, how well the sentence's first whole pass matches (waveform and energy envelope
// correlations) and the time to its next pass, when the samples hold one (16 kHz mono 32-bit
// floats against espeak-ng's 22 050 Hz recording, played over and over).
import { readFileSync } from "node:fs";
import { align, readWav, reference16k } from "../../../tests/node/stt/support/speech-audio.js";

const [samplesFile, wavFile] = process.argv.slice(2);
const bytes = readFileSync(samplesFile);
const samples = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
const source = readWav(wavFile);
const reference = reference16k(source.samples, source.rate);
// The first whole pass begins within one sentence (and the gap before its replay).
const first = align(samples, reference, 0, 1.5 * reference.length);
const next =
  first.lag + 2.5 * reference.length <= samples.length
    ? align(
        samples,
        reference,
        first.lag + reference.length / 2,
        first.lag + 1.5 * reference.length,
      )
    : null;
console.log(
  JSON.stringify({
    seconds: samples.length / 16000,
    sentenceSeconds: reference.length / 16000,
    waveform: first.waveform,
    envelope: first.envelope,
    periodSeconds: next && (next.lag - first.lag) / 16000,
  }),
);
