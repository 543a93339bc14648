// The microphone's samples as they come, for recorders that deliver nothing (WebKitGTK's, on a
// real capture device): each render quantum mixed down to mono and handed to the page in blocks
// of 4096 samples, the rest when the page asks with "flush".
/* global AudioWorkletProcessor, registerProcessor */

const BLOCK = 4096;

class PcmCapture extends AudioWorkletProcessor {
  constructor() {
    super();
    this.block = new Float32Array(BLOCK);
    this.filled = 0;
    this.port.onmessage = ({ data }) => {
      if (data === "flush") this.send(true);
    };
  }

  send(last) {
    const samples = this.block.slice(0, this.filled);
    this.filled = 0;
    this.port.postMessage({ samples, last }, [samples.buffer]);
  }

  process(inputs) {
    const channels = inputs[0] ?? [];
    const frames = channels[0]?.length ?? 0;
    for (let i = 0; i < frames; i++) {
      let sum = 0;
      for (const channel of channels) sum += channel[i];
      this.block[this.filled++] = sum / channels.length;
      if (this.filled === BLOCK) this.send(false);
    }
    return true;
  }
}

registerProcessor("velora-pcm-capture", PcmCapture);
