// Prints one line per run: label, requests per second, latency percentiles, failed requests, and
// for a run measured against another (nginx's) the ratio of their requests per second and p99.
//   node latency.mjs LABEL=FILE[@REFERENCE_LABEL]...
// FILE is an h2load per-request log (--log-file: start time µs, status, duration µs per line) or
// a wrk summary (.json, from common.lua).
import { readFileSync } from "node:fs";

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

function fromLog(file) {
  const lines = readFileSync(file, "utf8").split("\n").filter(Boolean);
  const durations = [];
  let first = Infinity;
  let last = 0;
  let failed = 0;
  for (const line of lines) {
    const [start, status, duration] = line.split("\t").map(Number);
    if (status < 200 || status >= 300) failed++;
    durations.push(duration / 1000);
    first = Math.min(first, start);
    last = Math.max(last, start + duration);
  }
  durations.sort((a, b) => a - b);
  return {
    rate: lines.length / ((last - first) / 1e6),
    p50: percentile(durations, 50),
    p90: percentile(durations, 90),
    p99: percentile(durations, 99),
    max: durations.at(-1) ?? NaN,
    failed,
  };
}

function fromSummary(file) {
  const s = JSON.parse(readFileSync(file, "utf8"));
  return { ...s, rate: s.requests / s.seconds };
}

const entries = process.argv.slice(2).map((arg) => {
  const at = arg.indexOf("=");
  const [file, reference] = arg.slice(at + 1).split("@");
  return {
    label: arg.slice(0, at),
    reference,
    run: file.endsWith(".json") ? fromSummary(file) : fromLog(file),
  };
});
const byLabel = new Map(entries.map((e) => [e.label, e.run]));
const ms = (v) => v.toFixed(2).padStart(7);
for (const { label, reference, run } of entries) {
  let line =
    `${label.padEnd(38)} ${String(Math.round(run.rate)).padStart(7)} req/s` +
    `  p50 ${ms(run.p50)} ms  p90 ${ms(run.p90)} ms  p99 ${ms(run.p99)} ms` +
    `  max ${ms(run.max)} ms  failed ${run.failed}`;
  const ref = reference && byLabel.get(reference);
  if (ref) {
    line += `   ${(run.rate / ref.rate).toFixed(2)}x nginx's req/s, p99 ${(run.p99 / ref.p99).toFixed(1)}x`;
  }
  console.log(line);
}
