#!/usr/bin/python3
"""Feature-extraction cases with their numpy reference features.

Speech comes from espeak-ng (resampled to 16 kHz and stored as 16-bit PCM, as a recording
would arrive); the other cases are digital silence and the frame-count edges.

    /usr/bin/python3 make_fbank_fixtures.py MODEL_DIR OUT_DIR
writes OUT_DIR/speech.wav, speech.feats.npy (for vesmo-cli) and fbank_cases.npz
(NAME.wav: float32 input as given to Fbank, NAME.feats: reference output).
"""

import io
import os
import subprocess
import sys
import wave
import zipfile

import numpy as np

from fbank_reference import fbank, tail_pad

SENTENCES = [
    ("tr", "Merhaba, bugün hava çok güzel. Notlarımı sesle yazıyorum."),
    ("en", "Hello there, this note was dictated on the device."),
]


def speak(voice, text):
    """espeak-ng's 22.05 kHz output, linearly resampled to 16 kHz, as int16."""
    raw = subprocess.run(
        ["espeak-ng", "-v", voice, "-s", "160", "--stdout", text], check=True, capture_output=True
    ).stdout
    with wave.open(io.BytesIO(raw)) as w:
        rate = w.getframerate()
        samples = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(np.float64)
    times = np.arange(int(len(samples) * 16000 / rate)) * (rate / 16000)
    return np.round(np.interp(times, np.arange(len(samples)), samples)).astype("<i2")


def write_wav(path, pcm):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(16000)
        w.writeframes(pcm.tobytes())


def main():
    model_dir, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with np.load(os.path.join(model_dir, "fbank.npz")) as tables:
        window, mel = tables["window.npy"], tables["mel.npy"]

    pcm = np.concatenate([speak(voice, text) for voice, text in SENTENCES])
    write_wav(os.path.join(out, "speech.wav"), pcm)
    speech = (pcm.astype(np.float32) / np.float32(32768.0)).astype(np.float32)
    np.save(os.path.join(out, "speech.feats.npy"), fbank(tail_pad(speech), window, mel))

    rng = np.random.default_rng(7)
    noise = lambda n: rng.uniform(-0.5, 0.5, n).astype(np.float32)
    cases = {
        "speech": tail_pad(speech),
        "silence": tail_pad(np.zeros(16000, np.float32)),
        "empty": np.zeros(0, np.float32),
        "short": noise(399),
        "one_frame": noise(400),
        "two_frames": noise(560),
        "odd_frames": noise(720),
        "even_frames": noise(880),
        "odd_padded": tail_pad(noise(16000 + 160)),
        "even_padded": tail_pad(noise(16000)),
    }
    arrays = {}
    for name, wav in cases.items():
        arrays[name + ".wav"] = wav
        arrays[name + ".feats"] = fbank(wav, window, mel)
    with zipfile.ZipFile(os.path.join(out, "fbank_cases.npz"), "w") as archive:
        for name, array in arrays.items():
            member = io.BytesIO()
            np.lib.format.write_array(member, array)
            archive.writestr(zipfile.ZipInfo(name + ".npy"), member.getvalue())


if __name__ == "__main__":
    main()
