// Reads h2load per-request logs (--log-file: start time µs, status, duration µs per line) and
// prints one line per log: label, requests per second, latency percentiles, failed requests.
//   node latency.mjs LABEL=FILE...
import { readFileSync } from "node:fs";

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

for (const arg of process.argv.slice(2)) {
  const at = arg.indexOf("=");
  const label = arg.slice(0, at);
  const lines = readFileSync(arg.slice(at + 1), "utf8")
    .split("\n")
    .filter(Boolean);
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
  const seconds = (last - first) / 1e6;
  const ms = (v) => v.toFixed(2).padStart(7);
  console.log(
    `${label.padEnd(34)} ${String(Math.round(lines.length / seconds)).padStart(7)} req/s` +
      `  p50 ${ms(percentile(durations, 50))} ms  p90 ${ms(percentile(durations, 90))} ms` +
      `  p99 ${ms(percentile(durations, 99))} ms  max ${ms(durations.at(-1) ?? NaN)} ms  failed ${failed}`,
  );
}
