// Real-time factor of 30 s of Turkish speech (espeak-ng, sentences of the generator's corpus) on
// the model of the pinned files' sizes, with 1 and 2 compute threads, in headless Chromium and in
// the desktop host; and the share of a warm transcription spent outside ONNX Runtime.
// Goals: RTF <= 0.33 with 2 threads; <= 5% outside ONNX Runtime. After `make build`:
//   node bench/engine/speech-rtf.mjs [--browser-only | --host-only] [--threads 1,2]
import { execFileSync, spawn } from "node:child_process";
import {
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../../tests/support/browser.js";
import { toMono16k } from "../../ui/stt/audio-convert.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const uiDir = path.join(root, "build/ui");
const modelDir = path.join(root, "build/bench-model");
const speechFile = path.join(root, "build/bench-speech/speech-30s.f32");
const option = (name) => process.argv.includes(name);
const at = process.argv.indexOf("--threads");
const threadsList = (at > 0 ? process.argv[at + 1] : "1,2").split(",").map(Number);

if (!existsSync(path.join(modelDir, "model-config.json"))) {
  console.log("making the benchmark model in build/bench-model …");
  execFileSync("/usr/bin/python3", [
    path.join(root, "tools/vesmo/make_test_model.py"),
    modelDir,
    "--bench",
  ]);
}

/** 30 s at 16 kHz: the corpus spoken until it lasts that long, cut there. */
function speech() {
  if (existsSync(speechFile)) return;
  mkdirSync(path.dirname(speechFile), { recursive: true });
  const text = readFileSync(path.join(root, "tools/vesmo/corpus.txt"), "utf8").replace(/\n+/g, " ");
  const wav = path.join(path.dirname(speechFile), "corpus.wav");
  execFileSync("espeak-ng", ["-v", "tr", "-s", "150", "-w", wav, text]);
  const bytes = readFileSync(wav);
  const data = bytes.indexOf("data") + 8;
  const rate = bytes.readUInt32LE(24);
  const pcm = new Float32Array((bytes.length - data) >> 1);
  for (let i = 0; i < pcm.length; i++) pcm[i] = bytes.readInt16LE(data + 2 * i) / 32768;
  const samples = toMono16k([pcm], rate);
  if (samples.length < 30 * 16000) throw new Error("the corpus speaks for less than 30 s");
  writeFileSync(speechFile, Buffer.from(samples.slice(0, 30 * 16000).buffer));
}
speech();

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
};

// The application tree, the benchmark's pages and the model, cross-origin isolated as the app is.
function serve() {
  const mounts = [
    ["/bench/", here],
    ["/model/", modelDir],
    ["/speech/", path.dirname(speechFile)],
    ["/", uiDir],
  ];
  const server = http.createServer((req, res) => {
    const headers = {
      "cross-origin-opener-policy": "same-origin",
      "cross-origin-embedder-policy": "require-corp",
    };
    const url = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (url === "/bench.html") {
      res.writeHead(200, { ...headers, "content-type": TYPES[".html"] });
      res.end("<!doctype html><meta charset=utf-8><title>bench</title>");
      return;
    }
    const [prefix, dir] = mounts.find(([p]) => url.startsWith(p));
    const file = path.resolve(dir, url.slice(prefix.length));
    if (!file.startsWith(dir + path.sep) || !existsSync(file)) {
      res.writeHead(404, headers).end();
      return;
    }
    res.writeHead(200, {
      ...headers,
      "content-type": TYPES[path.extname(file)] ?? "application/octet-stream",
    });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function inBrowser() {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    page.on("console", (message) => showStep("Chromium", message.text()));
    await page.goto(`${base}/bench.html`);
    return await page.evaluate(
      async ({ base, threadsList, STEP }) => {
        const { measure } = await import("/bench/rtf-page.js");
        return measure({
          sttBase: `${base}/stt/`,
          benchBase: `${base}/bench/`,
          modelBase: `${base}/model/`,
          audioUrl: `${base}/speech/speech-30s.f32`,
          threadsList,
          step: (text) => console.log(`${STEP}${text}`),
        });
      },
      { base, threadsList, STEP },
    );
  } finally {
    await browser.close();
    server.close();
  }
}

// Each finished step is printed as it ends: a slow run shows where it is.
const STEP = "rtf-step ";
function showStep(where, line) {
  if (line.includes(STEP))
    console.log(`  ${where} ${line.slice(line.indexOf(STEP) + STEP.length)}`);
}

// The host in its test mode: the page and the model are the test folder's files. Its console is
// its standard output.
async function inHost() {
  const binary = path.join(root, "build/bin/velora");
  const dir = mkdtempSync(path.join(tmpdir(), "velora-rtf-"));
  try {
    for (const name of ["rtf-page.js", "share-worker.js", "timed-engine.js"]) {
      cpSync(path.join(here, name), path.join(dir, name));
    }
    cpSync(modelDir, path.join(dir, "model"), { recursive: true });
    cpSync(speechFile, path.join(dir, "speech.f32"));
    // The built-in pages' content policy runs no inline script: the page loads its own file.
    writeFileSync(
      path.join(dir, "page.html"),
      `<!doctype html><meta charset=utf-8><script type=module src="./host-page.js"></script>`,
    );
    writeFileSync(
      path.join(dir, "host-page.js"),
      `import { measure } from "./rtf-page.js";
const answer = (value) => window.webkit.messageHandlers.veloraTest.postMessage(JSON.stringify(value));
measure({ sttBase: new URL("/stt/", location.href).href, benchBase: new URL("./", location.href).href,
  modelBase: new URL("./model/", location.href).href, audioUrl: new URL("./speech.f32", location.href).href,
  threadsList: ${JSON.stringify(threadsList)}, step: (text) => console.log(${JSON.stringify(STEP)} + text) }).then(answer, (error) => answer({ error: String(error) }));
`,
    );
    const home = path.join(dir, "home");
    // Line-buffered, so that the page's console lines arrive as they are written.
    const child = spawn("stdbuf", ["-oL", "xvfb-run", "-a", binary, "--test", dir], {
      env: {
        ...process.env,
        HOME: home,
        XDG_DATA_HOME: path.join(home, "data"),
        XDG_CACHE_HOME: path.join(home, "cache"),
      },
      stdio: ["ignore", "pipe", "pipe"],
      timeout: 1800000,
    });
    let output = "";
    const partial = { stdout: "", stderr: "" };
    for (const stream of ["stdout", "stderr"]) {
      child[stream].setEncoding("utf8").on("data", (text) => {
        output += text;
        const lines = (partial[stream] + text).split("\n");
        partial[stream] = lines.pop();
        for (const line of lines) {
          if (option("--show-host-output")) console.log(`  desktop host: ${line}`);
          else showStep("desktop host", line);
        }
      });
    }
    await new Promise((resolve) => child.on("close", resolve));
    const answers = path.join(dir, "answers.json");
    if (!existsSync(answers)) throw new Error(`the host gave no answer:\n${output}`);
    return JSON.parse(readFileSync(answers, "utf8"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function report(where, figures) {
  if (figures.error) {
    console.log(`${where}: ${figures.error}`);
    return;
  }
  console.log(
    `${where}: ${figures.seconds} s of speech, cross-origin isolated: ${figures.isolated}, ` +
      `${figures.processors} logical processors`,
  );
  for (const run of figures.runs) {
    console.log(
      `  ${run.threads} thread(s): RTF ${run.rtfFirst.toFixed(3)} first, ${run.rtfWarm.toFixed(3)} warm ` +
        `(${run.firstMs} / ${run.warmMs} ms, ${run.chunks} pieces, init ${run.initMs} ms); ` +
        `outside ONNX Runtime ${(100 * run.outsideShare).toFixed(1)}% ` +
        `of ${run.share.total.toFixed(0)} ms, session runs ${JSON.stringify(run.share.runs)}, ms ${JSON.stringify(run.share.ms)}`,
    );
  }
}

console.log(`load average before: ${readFileSync("/proc/loadavg", "utf8").trim()}`);
if (!option("--host-only")) report("Chromium", await inBrowser());
if (!option("--browser-only")) report("desktop host", await inHost());
