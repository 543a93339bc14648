// Runs in every start page of the real application in the host's main window (test mode with a
// driver): signs in with the code the test hands over, opens a note, downloads the speech model
// from the built-in files, records a few seconds from the microphone (WebKit's stand-in, or the
// machine's own) and hands back what the dictation panel showed; with the fixture's
// `keepSamples`, also the samples the recognition worker was handed (Base64 of 32-bit floats).
(() => {
  const { seen, note } = driverKit.seenAcrossReloads();
  const { sleep, visible } = driverKit;
  const $ = (id) => document.getElementById(id);
  const finish = (extra = {}) => driverKit.answer({ ...seen, ...extra });
  async function until(check, ms) {
    const started = Date.now();
    while (!check()) {
      if (Date.now() - started > ms) throw new Error(`timed out: ${check}`);
      await sleep(100);
    }
  }

  async function signIn() {
    const fixture = await (await fetch("/__test__/fixture.json")).json();
    await driverKit.signInWithCode(fixture.email, () => note("codeTyped"));
  }

  async function openNote() {
    // A user script has no base address of its own: modules are named in full.
    const module = (name) => import(new URL(name, location.href).href);
    const { notesState, persistSections } = await module("/app/state/notes.js");
    const { openFirstSection } = await module("/app/views/navigation.js");
    const item = {
      id: "i_1",
      title: "Not",
      content: "Önce",
      images: [],
      createdAt: 1,
      updatedAt: 1,
    };
    notesState.sections = [
      {
        id: "s_1",
        name: "Dikte",
        structure: "flat",
        type: "list",
        icon: "🎙️",
        color: "#ff6126",
        sortOrder: 0,
        hidden: false,
        items: [item],
        createdAt: 1,
        updatedAt: 1,
      },
    ];
    await persistSections();
    openFirstSection();
    document.querySelector('#items-container [data-id="i_1"]').click();
    await until(() => visible("item-editor-view"), 5000);
    // The caret at the end of the note, as after a click there.
    $("editor-content").focus();
    getSelection().selectAllChildren($("editor-content"));
    getSelection().collapseToEnd();
  }

  const base64 = (samples) => {
    const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };

  async function dictate() {
    const fixture = await (await fetch("/__test__/fixture.json")).json();
    const handed = [];
    let threads = null;
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message, transfer) {
      if (message?.type === "init") threads = message.threads;
      // A copy: the panel transfers the samples to the worker.
      if (message?.type === "transcribe") handed.push(message.audio.slice());
      return post.call(this, message, transfer);
    };
    const state = () => window.VeloraSTT._state;
    $("btn-stt").click();
    await until(() => visible("stt-download-view") || visible("stt-main-view"), 10000);
    if (visible("stt-download-view")) $("stt-download-btn").click();
    await until(
      () => state().ready || visible("stt-error") || visible("stt-download-error"),
      120000,
    );
    const shownError = () => (visible("stt-error") ? $("stt-error").textContent : "");
    const report = {
      isolated: window.crossOriginIsolated === true,
      sharedMemory: typeof SharedArrayBuffer === "function",
      threads,
      downloadError: visible("stt-download-error") ? $("stt-download-error").textContent : "",
      error: shownError(),
    };
    if (!state().ready) return report;
    $("stt-record-btn").click();
    await until(() => state().recording || visible("stt-error"), 20000);
    if (!state().recording) return { ...report, error: shownError() };
    // Three seconds unless asked: a loaded machine starts the stand-in microphone's stream late.
    await sleep((fixture.recordSeconds ?? 3) * 1000);
    $("stt-record-btn").click();
    // Stopping hands the recording over once the recorder has delivered it, then processing runs.
    await until(
      () =>
        !state().recording && !state().busy && $("stt-record-label").textContent === "Kaydı başlat",
      180000,
    );
    const text = $("stt-result").value;
    const result = {
      ...report,
      handedSeconds: handed.map((samples) => samples.length / 16000),
      ...(fixture.keepSamples && handed.length ? { handedAudio: base64(handed.at(-1)) } : {}),
      error: shownError(),
      text,
      hint: $("stt-result-hint").textContent,
    };
    if (text) {
      $("stt-insert").click();
      await until(() => $("stt-modal").hidden, 5000);
      result.note = $("editor-content").textContent;
    }
    return result;
  }

  async function run() {
    const started = Date.now();
    while (Date.now() - started < 30000) {
      if (visible("sections-empty-view")) {
        await openNote();
        finish({ workspace: true, ...(await dictate()) });
        return;
      }
      if (visible("auth-overlay") && visible("auth-step-email") && !seen.codeTyped) await signIn();
      await sleep(200);
    }
    finish({ timedOut: true, text: document.body.innerText.slice(0, 500) });
  }

  // Which recording type the host's recorder takes, before anything is asked of it.
  note(
    "recordingTypes",
    [
      "audio/webm;codecs=opus",
      "audio/webm",
      "audio/mp4;codecs=mp4a.40.2",
      "audio/mp4",
      "audio/ogg",
    ].filter((t) => window.MediaRecorder?.isTypeSupported?.(t)),
  );
  run().catch((error) => finish({ error: String(error) }));
})();
