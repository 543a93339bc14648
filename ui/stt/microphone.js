// A microphone recording: the stream, the compressed recorder, its data blocks, the 200 ms
// timer with the two-minute limit, the level meter, and the stream's own samples captured beside
// the recorder for platforms whose recorder delivers nothing from a real device (WebKitGTK's).
// Failures come out as errors whose `userMessage` is the panel's text.
import { MAX_RECORD_SECONDS } from "./audio-convert.js";
import { microphoneMessage } from "./panel-rules.js";

/** First one the recorder supports wins. */
export const MEDIA_TYPES = [
  "audio/webm;codecs=opus",
  "audio/webm",
  "audio/mp4;codecs=mp4a.40.2",
  "audio/mp4",
  "audio/ogg;codecs=opus",
  "audio/ogg",
];
const BITS_PER_SECOND = 128000;
const BLOCK_MS = 250;
const TICK_MS = 200;
const METER_WINDOW = 1024;
const CAPTURE_URL = new URL("./pcm-capture-worklet.js", import.meta.url);
// The worklet's last block comes within a render quantum or two; a stalled context gives up.
const FLUSH_WAIT_MS = 1000;

const NO_RECORDER =
  "Bu tarayıcı ses kaydını desteklemiyor. “Dosyadan seç” ile bir ses dosyası yükleyebilirsin.";
const NO_MICROPHONE_ACCESS =
  "Mikrofona erişilemiyor. Uygulamayı https üzerinden veya masaüstü uygulamasında aç.";
export const RECORDING_FAILED = "Kayıt sırasında hata oluştu.";

function userError(message) {
  return Object.assign(new Error(message), { userMessage: message });
}

/** The media type to ask for, or "" to leave the choice to the recorder. */
export function chooseMediaType(Recorder) {
  if (typeof Recorder?.isTypeSupported !== "function") return "";
  return (
    MEDIA_TYPES.find((type) => {
      try {
        return Recorder.isTypeSupported(type);
      } catch {
        return false;
      }
    }) ?? ""
  );
}

/** Meter width (percent) and colour of one window of unsigned 8-bit time-domain samples. */
export function meterLevel(bytes) {
  let sum = 0;
  for (const byte of bytes) {
    const value = (byte - 128) / 128;
    sum += value * value;
  }
  const rms = bytes.length ? Math.sqrt(sum / bytes.length) : 0;
  const width = Math.min(100, Math.round(rms * 320));
  return { width, color: width > 85 ? "#ff6126" : "#47c98a" };
}

function stopTracks(stream) {
  for (const track of stream?.getTracks?.() ?? []) track.stop();
}

// The analyser over the stream, read once per display frame; null when it cannot be built.
function startMeter(win, context, source, onLevel) {
  try {
    const analyser = context.createAnalyser();
    analyser.fftSize = METER_WINDOW;
    source.connect(analyser);
    const bytes = new Uint8Array(METER_WINDOW);
    let frame = 0;
    const draw = () => {
      analyser.getByteTimeDomainData(bytes);
      onLevel(meterLevel(bytes));
      frame = win.requestAnimationFrame(draw);
    };
    frame = win.requestAnimationFrame(draw);
    return { stop: () => win.cancelAnimationFrame(frame) };
  } catch {
    return null;
  }
}

function joinBlocks(blocks) {
  const samples = new Float32Array(blocks.reduce((n, block) => n + block.length, 0));
  let at = 0;
  for (const block of blocks) {
    samples.set(block, at);
    at += block.length;
  }
  return samples;
}

// The stream's mono samples through an AudioWorklet; null where there is none or it fails.
async function startCapture(win, context, source) {
  try {
    await context.audioWorklet.addModule(CAPTURE_URL.href);
    const node = new win.AudioWorkletNode(context, "velora-pcm-capture", {
      numberOfOutputs: 1,
      outputChannelCount: [1],
    });
    const blocks = [];
    let flushed = null;
    node.port.onmessage = ({ data }) => {
      blocks.push(data.samples);
      if (data.last) flushed?.();
    };
    source.connect(node);
    // Connected to the output (silently), so that every platform runs the node.
    const silence = context.createGain();
    silence.gain.value = 0;
    node.connect(silence).connect(context.destination);
    return {
      /** The samples so far, once the worklet has handed over its last block. */
      take: () =>
        new Promise((resolve) => {
          const done = () => {
            win.clearTimeout(timer);
            resolve({ samples: joinBlocks(blocks), sampleRate: context.sampleRate });
          };
          const timer = win.setTimeout(done, FLUSH_WAIT_MS);
          flushed = done;
          node.port.postMessage("flush");
        }),
    };
  } catch {
    return null;
  }
}

// One audio context over the stream for the meter and the capture; either may be missing.
async function startSoundGraph(win, stream, onLevel) {
  const Context = win.AudioContext ?? win.webkitAudioContext;
  let context = null;
  try {
    context = new Context();
    context.resume?.().catch(() => {});
    const source = context.createMediaStreamSource(stream);
    const meter = startMeter(win, context, source, onLevel);
    const capture = await startCapture(win, context, source);
    return {
      takeSamples: async () => (capture ? capture.take() : null),
      stop() {
        meter?.stop();
        context.close().catch(() => {});
      },
    };
  } catch {
    context?.close?.().catch(() => {});
    return { takeSamples: async () => null, stop() {} };
  }
}

async function openStream(win) {
  if (typeof win.MediaRecorder !== "function") throw userError(NO_RECORDER);
  const devices = win.navigator?.mediaDevices;
  if (typeof devices?.getUserMedia !== "function") throw userError(NO_MICROPHONE_ACCESS);
  try {
    return await devices.getUserMedia({
      audio: {
        channelCount: 1,
        echoCancellation: true,
        noiseSuppression: true,
        autoGainControl: true,
      },
    });
  } catch (error) {
    throw userError(microphoneMessage(error));
  }
}

function createRecorder(win, stream, mediaType) {
  try {
    return mediaType
      ? new win.MediaRecorder(stream, { mimeType: mediaType, audioBitsPerSecond: BITS_PER_SECOND })
      : new win.MediaRecorder(stream);
  } catch (error) {
    stopTracks(stream);
    throw userError(`Ses kaydı başlatılamadı: ${error?.message || "desteklenmeyen format"}`);
  }
}

/**
 * Opens the microphone and starts recording. `onTick(seconds)` every 200 ms, `onLimit()` once at
 * two minutes, `onLevel({ width, color })` every display frame, `onFailure()` when the recorder
 * fails midway (the recording is already released then).
 */
export async function startRecording(win, { onTick, onLimit, onLevel, onFailure }) {
  const stream = await openStream(win);
  const mediaType = chooseMediaType(win.MediaRecorder);
  const recorder = createRecorder(win, stream, mediaType);
  const graph = await startSoundGraph(win, stream, (level) => onLevel?.(level));
  const blocks = [];
  let timer = 0;
  let released = false;
  let whenStopped = null;

  const release = () => {
    if (released) return;
    released = true;
    win.clearInterval(timer);
    graph.stop();
    stopTracks(stream);
  };
  // The capture ends when the recording is stopped, not when the recorder reports it later.
  let captured = null;
  const takeSamples = () => (captured ??= graph.takeSamples());
  // The recorder's data, or the captured samples when it delivered none.
  const recording = async () => {
    const blob = new Blob(blocks, { type: mediaType || "audio/webm" });
    const pcm = await takeSamples();
    release();
    return blob.size > 0 || !pcm?.samples.length ? blob : pcm;
  };
  const handOver = async () => {
    const answer = await recording();
    const waiting = whenStopped;
    whenStopped = null;
    waiting?.(answer);
  };

  recorder.addEventListener("dataavailable", (event) => {
    if (event.data?.size > 0) blocks.push(event.data);
  });
  recorder.addEventListener("stop", handOver);
  recorder.addEventListener("error", () => {
    const waiting = whenStopped;
    whenStopped = null;
    waiting?.(null);
    try {
      if (recorder.state !== "inactive") recorder.stop();
    } catch {
      // already stopped
    }
    release();
    onFailure?.();
  });
  try {
    recorder.start(BLOCK_MS);
  } catch {
    release();
    throw userError("Kayıt başlatılamadı.");
  }

  const started = win.performance.now();
  let limited = false;
  timer = win.setInterval(() => {
    const seconds = (win.performance.now() - started) / 1000;
    onTick?.(seconds);
    if (seconds >= MAX_RECORD_SECONDS && !limited) {
      limited = true;
      onLimit?.();
    }
  }, TICK_MS);

  return {
    mediaType,
    /**
     * Stops the recorder; answers the recording once the recorder has handed over its data: a
     * Blob, or `{ samples, sampleRate }` (mono) when the recorder delivered nothing.
     */
    stop() {
      return new Promise((resolve) => {
        whenStopped = resolve;
        takeSamples();
        if (recorder.state === "inactive") handOver();
        else recorder.stop();
      });
    },
    /** Stops without handing anything over; a waiting `stop()` answers null. */
    discard() {
      const waiting = whenStopped;
      whenStopped = null;
      waiting?.(null);
      try {
        if (recorder.state !== "inactive") recorder.stop();
      } catch {
        // already stopped
      }
      release();
    },
  };
}
