"""An independent numpy reading of the feature recipe, to check the engine's Fbank against."""

import numpy as np

EPS = 1.192092955078125e-07
WIN = 400
HOP = 160
NFFT = 512
TAIL_PAD = 6400


def fbank(wav, window, mel):
    """float32 samples -> float32 [T', 160] features (the caller pads)."""
    x = np.asarray(wav, np.float64) * 32768.0
    if len(x) < WIN:
        x = np.concatenate([x, np.zeros(WIN - len(x))])
    frames = (len(x) - WIN) // HOP + 1
    index = np.arange(WIN)[None, :] + HOP * np.arange(frames)[:, None]
    frame = x[index]
    frame = frame - frame.mean(axis=1, keepdims=True)
    emphasised = np.empty_like(frame)
    emphasised[:, 0] = frame[:, 0] * (1 - 0.97)
    emphasised[:, 1:] = frame[:, 1:] - 0.97 * frame[:, :-1]
    spectrum = np.fft.rfft(emphasised * np.asarray(window, np.float64), n=NFFT)
    power = spectrum.real**2 + spectrum.imag**2
    log_mel = np.log(np.maximum(power @ np.asarray(mel, np.float64), EPS))
    mean = log_mel.mean(axis=0)
    variance = log_mel.var(axis=0, ddof=1) if frames > 1 else np.ones(log_mel.shape[1])
    normalised = (log_mel - mean) / np.sqrt(variance + 1e-7)
    rows = frames // 2
    return normalised[: 2 * rows].reshape(rows, 2 * log_mel.shape[1]).astype(np.float32)


def tail_pad(wav):
    return np.concatenate([np.asarray(wav, np.float32), np.zeros(TAIL_PAD, np.float32)])
