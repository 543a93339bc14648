// The two-device soak: the seeded random run of every operation a person has (the one the test
// suite runs for three seeds), for many seeds against one real velora-server. Prints per seed what
// fell short, then how many runs lost an edit and how many did not converge.
//   node bench/cloud/two-devices-soak.js [SEEDS=200] [STEPS=1000] [FIRST_SEED=1]
import { startServer } from "../../tests/support/server.js";
import { closeDevice, createDevice } from "../../tests/node/cloud/support/cloud-window.js";
import { runTwoDevices } from "../../tests/node/cloud/support/two-device-run.js";

const [seeds = 200, steps = 1000, first = 1] = process.argv.slice(2).map(Number);
// The app's own console lines (merges, retries) would drown the figures.
console.log = () => {};
console.warn = () => {};
const print = (line) => process.stdout.write(`${line}\n`);

// Each run signs a new account in: the per-client mail limit is raised to fit many runs.
const server = await startServer({
  ui: null,
  env: { VELORA_MAILS_PER_CLIENT_HOUR: "100000", VELORA_MAILS_PER_HOUR: "100000" },
});
let lost = 0;
let diverged = 0;
let failed = 0;
const started = Date.now();
try {
  for (let seed = first; seed < first + seeds; seed += 1) {
    const devices = [];
    const newDevice = () => {
      const d = createDevice();
      devices.push(d);
      return d;
    };
    try {
      const { problems } = await runTwoDevices({ server, newDevice, seed, steps });
      const lostHere = problems.filter((p) => p.startsWith("lost:"));
      if (lostHere.length) lost += 1;
      if (problems.length > lostHere.length) diverged += 1;
      if (problems.length) print(`seed ${seed}: ${problems.slice(0, 4).join("; ")}`);
    } catch (error) {
      failed += 1;
      print(`seed ${seed}: the run failed: ${error?.message ?? error}`);
    } finally {
      for (const d of devices) await closeDevice(d);
    }
  }
} finally {
  await server.stop();
}
print(
  `${seeds} seeds × ${steps} steps in ${Math.round((Date.now() - started) / 1000)} s: ` +
    `${lost} lost edits, ${diverged} non-converged, ${failed} failed runs`,
);
process.exitCode = lost + diverged + failed > 0 ? 1 : 0;
