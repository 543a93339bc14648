// A microphone recording: the stream, the compressed recorder, its data blocks, the 200 ms
// timer with the two-minute limit and the level meter. Failures come out as errors whose
// `userMessage` is the panel's text.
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
function startMeter(win, stream, onLevel) {
  const Context = win.AudioContext ?? win.webkitAudioContext;
  let context = null;
  try {
    context = new Context();
    const analyser = context.createAnalyser();
    analyser.fftSize = METER_WINDOW;
    context.createMediaStreamSource(stream).connect(analyser);
    const bytes = new Uint8Array(METER_WINDOW);
    let frame = 0;
    const draw = () => {
      analyser.getByteTimeDomainData(bytes);
      onLevel(meterLevel(bytes));
      frame = win.requestAnimationFrame(draw);
    };
    frame = win.requestAnimationFrame(draw);
    return {
      stop() {
        win.cancelAnimationFrame(frame);
        context.close().catch(() => {});
      },
    };
  } catch {
    context?.close?.().catch(() => {});
    return null;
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
  const blocks = [];
  let meter = null;
  let timer = 0;
  let released = false;
  let whenStopped = null;

  const release = () => {
    if (released) return;
    released = true;
    win.clearInterval(timer);
    meter?.stop();
    stopTracks(stream);
  };
  const blob = () => new Blob(blocks, { type: mediaType || "audio/webm" });

  recorder.addEventListener("dataavailable", (event) => {
    if (event.data?.size > 0) blocks.push(event.data);
  });
  recorder.addEventListener("stop", () => {
    release();
    whenStopped?.(blob());
  });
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
  meter = startMeter(win, stream, (level) => onLevel?.(level));

  return {
    mediaType,
    /** Stops the recorder; answers the recording once the recorder has handed over its data. */
    stop() {
      return new Promise((resolve) => {
        if (recorder.state === "inactive") {
          release();
          resolve(blob());
          return;
        }
        whenStopped = resolve;
        recorder.stop();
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
