#!/usr/bin/python3
"""Writes a small, deterministic stand-in for the speech model.

The eight files carry the names, tensor names, types and shapes the engine relies on, with a
real Povey window, a Kaldi mel filter bank and a SentencePiece vocabulary (byte fallback)
trained on corpus.txt; the graph weights are seeded random int8. Beside the files it writes
model-config.json: the revision, every file's size and SHA-256 in download order, and the marker
"test": true that the application shows instead of the real model's name.

    /usr/bin/python3 make_test_model.py OUT_DIR [--bench]

--bench makes graphs of the pinned model's file sizes (padded to the byte) with its tensor
contract, for timing: int8 weights behind dynamically quantised matrix products (the form an
int8 export takes), 2048 outputs, and an end token that comes after about four tokens per second
of audio, with a CTC reading of about the same length. The tests use the small default.
"""

import hashlib
import io
import json
import os
import sys
from dataclasses import dataclass
import zipfile

import numpy as np
import onnx
import sentencepiece as spm
from onnx import TensorProto, helper, numpy_helper

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = 20240611
D = 256
VOCAB_SIZE = 512  # SentencePiece pieces
MAX_POSITIONS = 448
PASSES = 3
SAMPLE_RATE = 16000
WIN = 400
NFFT = 512
MELS = 80
LANGUAGES = ["tr", "en", "mix"]
STYLES = ["cased", "plain"]
OPSET = 17



@dataclass(frozen=True)
class Scale:
    outputs: int  # V of the output graph and the decoder
    pass_layers: int
    decoder_layers: int
    blank_bias: float  # how many frames the CTC reading leaves empty
    # Byte sizes of the four graphs; None leaves them as small as their layers make them.
    sizes: dict | None = None
    # Without sizes: the width of every feed-forward block and the end token's gain per position.
    hidden: int = D
    eos_slope: float = 0.6
    # With sizes: where the end token comes, in tokens per encoder frame.
    tokens_per_frame: float = 0.0


TEST_SCALE = Scale(outputs=VOCAB_SIZE, pass_layers=1, decoder_layers=1, blank_bias=1.5)
# The pinned model's graph sizes; an encoder frame is 40 ms, so 0.16 tokens per frame is four
# tokens a second, about what dictated Turkish takes with a 2048-piece vocabulary.
BENCH_SCALE = Scale(
    outputs=2048,
    pass_layers=6,
    decoder_layers=2,
    blank_bias=3.0,
    sizes={"pre": 1288378, "pass": 47593016, "post": 533747, "decoder": 6417328},
    tokens_per_frame=0.16,
)

# Download order: the largest file of the real model first, the rest in this fixed order.
FILES = [
    ("pass", "int8/encoder_pass.onnx"),
    ("engine", "engine.json"),
    ("fbank", "fbank.npz"),
    ("passes", "passes.npz"),
    ("spm", "spm.model"),
    ("pre", "int8/encoder_pre.onnx"),
    ("post", "int8/encoder_post.onnx"),
    ("decoder", "int8/decoder.onnx"),
]


def povey_window():
    i = np.arange(WIN, dtype=np.float64)
    return (0.5 - 0.5 * np.cos(2 * np.pi * i / (WIN - 1))) ** 0.85


def mel_scale(freq):
    return 1127.0 * np.log(1.0 + freq / 700.0)


def kaldi_mel_matrix(low_freq=20.0):
    """Triangular filters in the mel domain over bins 0..255; bin 256 (Nyquist) gets no weight."""
    nyquist = SAMPLE_RATE / 2
    mel_low, mel_high = mel_scale(low_freq), mel_scale(nyquist)
    delta = (mel_high - mel_low) / (MELS + 1)
    mel = mel_scale(np.arange(NFFT // 2) * SAMPLE_RATE / NFFT)
    matrix = np.zeros((NFFT // 2 + 1, MELS))
    for band in range(MELS):
        left, center, right = (mel_low + (band + k) * delta for k in range(3))
        rising = (mel - left) / (center - left)
        falling = (right - mel) / (right - center)
        inside = (mel > left) & (mel < right)
        matrix[: NFFT // 2, band] = np.where(inside, np.where(mel <= center, rising, falling), 0)
    return matrix


def npy_bytes(array):
    out = io.BytesIO()
    np.lib.format.write_array(out, np.ascontiguousarray(array), version=(1, 0))
    return out.getvalue()


def npz_bytes(members):
    """Stored members with a fixed time stamp, so the archive's bytes never change."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
        for name, array in members:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            archive.writestr(info, npy_bytes(array))
    return out.getvalue()


def train_vocabulary():
    user_symbols = [f"<|{name}|>" for name in LANGUAGES + STYLES]
    with open(os.path.join(HERE, "corpus.txt"), encoding="utf-8") as f:
        sentences = [line.strip() for line in f if line.strip()]
    # Trained from memory into memory: no paths end up in the model's trainer record.
    written = io.BytesIO()
    spm.SentencePieceTrainer.train(
        sentence_iterator=iter(sentences),
        model_writer=written,
        vocab_size=VOCAB_SIZE,
        model_type="unigram",
        normalization_rule_name="identity",
        character_coverage=1.0,
        byte_fallback=True,
        pad_id=0,
        unk_id=1,
        bos_id=2,
        eos_id=3,
        user_defined_symbols=user_symbols,
        num_threads=1,
        shuffle_input_sentence=False,
        hard_vocab_limit=False,
        minloglevel=2,
    )
    model = written.getvalue()
    processor = spm.SentencePieceProcessor(model_proto=model)
    ids = {name: processor.piece_to_id(f"<|{name}|>") for name in LANGUAGES + STYLES}
    return model, processor.get_piece_size(), ids


def varint_length(value):
    length = 1
    while value >= 0x80:
        value >>= 7
        length += 1
    return length


class GraphBuilder:
    """Nodes and int8 weights of one graph. With `quantized`, matrix products with a weight run
    as the dynamically quantised int8 product; otherwise the weight is dequantised first."""

    def __init__(self, rng, quantized=False):
        self.rng = rng
        self.quantized = quantized
        self.nodes = []
        self.initializers = []

    def constant(self, name, array):
        self.initializers.append(numpy_helper.from_array(np.asarray(array), name))
        return name

    def int8_weight(self, name, shape, scale):
        values = self.rng.normal(0.0, scale, size=shape)
        step = max(np.abs(values).max() / 127.0, 1e-8)
        quantized = np.clip(np.round(values / step), -127, 127).astype(np.int8)
        self.constant(name + "_q", quantized)
        self.constant(name + "_scale", np.float32(step))
        self.constant(name + "_zero", np.int8(0))
        return name

    def weight(self, name, shape, scale):
        self.int8_weight(name, shape, scale)
        return self.node("DequantizeLinear", [name + "_q", name + "_scale", name + "_zero"], name)

    def matrix(self, name, shape, scale):
        """A new int8 weight for `product`, dequantised now unless products are quantised."""
        if self.quantized:
            return self.int8_weight(name, shape, scale)
        return self.weight(name, shape, scale)

    def matmul(self, x, name, shape, scale, output):
        """x times a new int8 weight of `shape`."""
        self.matrix(name, shape, scale)
        return self.product(x, name, output)

    def product(self, x, name, output):
        """x times the weight `name` made by `matrix`."""
        if not self.quantized:
            return self.node("MatMul", [x, name], output)
        qx = [f"{output}_xq", f"{output}_xs", f"{output}_xz"]
        self.nodes.append(helper.make_node("DynamicQuantizeLinear", [x], qx))
        self.node("MatMulInteger", [qx[0], name + "_q", qx[2], name + "_zero"], output + "_i")
        self.node("Cast", [output + "_i"], output + "_f", to=TensorProto.FLOAT)
        self.node("Mul", [qx[1], name + "_scale"], output + "_s")
        return self.node("Mul", [output + "_f", output + "_s"], output)

    def node(self, op, inputs, output, **attributes):
        self.nodes.append(helper.make_node(op, inputs, [output], **attributes))
        return output

    def model(self, name, inputs, outputs, size=None):
        """The serialised graph; with `size`, padded to exactly that many bytes."""
        graph = helper.make_graph(self.nodes, name, inputs, outputs, self.initializers)
        model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
        model.ir_version = 8
        model.producer_name = "velora-test-model"
        onnx.checker.check_model(model)
        if size is not None:
            # The padding is the model's description text: one tag byte, its length, the text.
            room = size - model.ByteSize() - 1
            text = room - varint_length(room)
            while text + varint_length(text) < room:
                text += 1
            if text < 1 or text + varint_length(text) != room:
                sys.exit(f"{name}: {model.ByteSize()} bytes cannot be padded to {size}")
            model.doc_string = "-" * text
            assert model.ByteSize() == size
        return model.SerializeToString()


def tensor(name, elem, shape):
    return helper.make_tensor_value_info(name, elem, shape)


# Bytes a graph needs besides its weight matrices (names, nodes, scales): the rest of its size
# goes to the widths of its hidden layers.
GRAPH_OVERHEAD = 4096


def hidden_width(size, fixed, per_unit):
    """The widest multiple of 16 whose weights fit in `size` beside `fixed` bytes."""
    if size is None:
        return None
    return (size - fixed - GRAPH_OVERHEAD) // per_unit // 16 * 16


def graph_size(scale, name):
    return scale.sizes[name] if scale.sizes else None


def encoder_pre(rng, scale):
    g = GraphBuilder(rng, quantized=scale.sizes is not None)
    size = graph_size(scale, "pre")
    g.constant("starts", np.array([0], np.int64))
    g.constant("ends", np.array([np.iinfo(np.int64).max], np.int64))
    g.constant("axes", np.array([1], np.int64))
    g.constant("steps", np.array([2], np.int64))
    g.node("Slice", ["feats", "starts", "ends", "axes", "steps"], "sub")
    # Sized: a hidden layer between the features and the encoder width.
    hidden = hidden_width(size, 4 * D, 160 + D + 4)
    if hidden:
        g.matmul("sub", "wh", (160, hidden), 1.0 / np.sqrt(160), "hm")
        g.constant("bh", rng.normal(0, 0.1, hidden).astype(np.float32))
        g.node("Add", ["hm", "bh"], "hl")
        g.node("Tanh", ["hl"], "h")
        g.matmul("h", "w", (hidden, D), 1.0 / np.sqrt(hidden), "mm")
    else:
        g.matmul("sub", "w", (160, D), 1.0 / np.sqrt(160), "mm")
    g.constant("b", rng.normal(0, 0.1, D).astype(np.float32))
    g.node("Add", ["mm", "b"], "lin")
    g.node("Tanh", ["lin"], "x")
    return g.model(
        "encoder_pre",
        [tensor("feats", TensorProto.FLOAT, [1, "T", 160])],
        [tensor("x", TensorProto.FLOAT, [1, "Tp", D])],
        size,
    )


def feed_forward(g, x, name, hidden):
    """x + tanh(x W1) W2, with int8 weights."""
    g.matrix(name + "_w1", (D, hidden), 1.0 / np.sqrt(D))
    g.matrix(name + "_w2", (hidden, D), 0.5 / np.sqrt(hidden))
    g.product(x, name + "_w1", name + "_a")
    g.node("Tanh", [name + "_a"], name + "_t")
    g.product(name + "_t", name + "_w2", name + "_r")
    return g.node("Add", [x, name + "_r"], name + "_out")


def encoder_pass(rng, scale):
    g = GraphBuilder(rng, quantized=scale.sizes is not None)
    size = graph_size(scale, "pass")
    hidden = hidden_width(size, 0, scale.pass_layers * 2 * D) or scale.hidden
    x = "x"
    for layer in range(scale.pass_layers):
        x = feed_forward(g, x, f"ff{layer}", hidden)
    g.node("Identity", [x], "y")
    return g.model(
        "encoder_pass",
        [tensor("x", TensorProto.FLOAT, [1, "Tp", D])],
        [tensor("y", TensorProto.FLOAT, [1, "Tp", D])],
        size,
    )


def encoder_post(rng, scale):
    g = GraphBuilder(rng, quantized=scale.sizes is not None)
    g.matmul("x", "w", (D, scale.outputs), 3.0 / np.sqrt(D), "mm")
    bias = np.zeros(scale.outputs, np.float32)
    bias[0] = scale.blank_bias  # the blank: most frames read nothing
    g.constant("b", bias)
    g.node("Add", ["mm", "b"], "z")
    g.node("LogSoftmax", ["z"], "log_probs", axis=-1)
    return g.model(
        "encoder_post",
        [tensor("x", TensorProto.FLOAT, [1, "Tp", D])],
        [tensor("log_probs", TensorProto.FLOAT, [1, "Tp", scale.outputs])],
        graph_size(scale, "post"),
    )


def end_token_ramp(g, scale):
    """The end token's bias at each position, so that every hypothesis ends: a fixed gain per
    position, or (sized) a steep rise once the tokens expected for the audio's length are out."""
    if not scale.sizes:
        g.node("Mul", ["index_f", "eos_slope"], "ramp")
        return g.node("Add", ["ramp", "eos_offset"], "ramp_off")
    g.node("Shape", ["memory"], "memory_shape")
    g.node("Gather", ["memory_shape", "one_index"], "frames")
    g.node("Cast", ["frames"], "frames_f", to=TensorProto.FLOAT)
    g.constant("tokens_per_frame", np.array(scale.tokens_per_frame, np.float32))
    g.node("Mul", ["frames_f", "tokens_per_frame"], "expected")
    g.node("Sub", ["index_f", "expected"], "past")
    g.constant("eos_steepness", np.array(1.5, np.float32))
    return g.node("Mul", ["past", "eos_steepness"], "ramp_off")


def decoder(rng, eos, scale):
    g = GraphBuilder(rng, quantized=scale.sizes is not None)
    size = graph_size(scale, "decoder")
    fixed = 2 * scale.outputs * D + MAX_POSITIONS * D + 4 * scale.outputs
    hidden = hidden_width(size, fixed, scale.decoder_layers * 2 * D) or scale.hidden
    g.weight("embed", (scale.outputs, D), 1.0)
    g.weight("positions", (MAX_POSITIONS, D), 0.5)
    g.matrix("wout", (D, scale.outputs), 4.0 / np.sqrt(D))
    g.constant("one_index", np.array(1, np.int64))
    g.constant("zero", np.array(0, np.int64))
    g.constant("one", np.array(1, np.int64))
    g.constant("temperature", np.array(1.0 / 16.0, np.float32))
    g.constant("unsqueeze_axes", np.array([1], np.int64))
    if not scale.sizes:
        g.constant("eos_slope", np.array(scale.eos_slope, np.float32))
        g.constant("eos_offset", np.array(-7.0, np.float32))
    eos_hot = np.zeros(scale.outputs, np.float32)
    eos_hot[eos] = 1.0
    g.constant("eos_hot", eos_hot)

    g.node("Gather", ["embed", "tokens"], "emb")
    g.node("Shape", ["tokens"], "shape")
    g.node("Gather", ["shape", "one_index"], "length")
    g.node("Range", ["zero", "length", "one"], "index")
    g.node("Gather", ["positions", "index"], "pos")
    g.node("Add", ["emb", "pos"], "q")
    g.node("Transpose", ["memory"], "memory_t", perm=[0, 2, 1])
    g.node("MatMul", ["q", "memory_t"], "scores")
    g.node("Mul", ["scores", "temperature"], "scaled")
    g.node("Softmax", ["scaled"], "attention", axis=-1)
    g.node("MatMul", ["attention", "memory"], "context")
    state = g.node("Add", ["q", "context"], "mixed")
    for layer in range(scale.decoder_layers):
        state = feed_forward(g, state, f"ff{layer}", hidden)
    g.product(state, "wout", "raw")
    g.node("Cast", ["index"], "index_f", to=TensorProto.FLOAT)
    end_token_ramp(g, scale)
    g.node("Unsqueeze", ["ramp_off", "unsqueeze_axes"], "ramp_col")
    g.node("Mul", ["ramp_col", "eos_hot"], "eos_bias")
    g.node("Add", ["raw", "eos_bias"], "logits")
    return g.model(
        "decoder",
        [
            tensor("tokens", TensorProto.INT64, ["K", "L"]),
            tensor("memory", TensorProto.FLOAT, [1, "Tp", D]),
        ],
        [tensor("logits", TensorProto.FLOAT, ["K", "L", scale.outputs])],
        size,
    )


def build(scale):
    rng = np.random.default_rng(SEED)
    vocabulary, pieces, ids = train_vocabulary()
    engine = {
        "model": "vesmo-small-test",
        "sample_rate": SAMPLE_RATE,
        "d_model": D,
        "vocab_size": pieces,
        "pad": 0,
        "bos": 2,
        "eos": 3,
        "unk": 1,
        "lang": {name: ids[name] for name in LANGUAGES},
        "style": {name: ids[name] for name in STYLES},
        "max_positions": MAX_POSITIONS,
    }
    passes = npz_bytes(
        [
            ("pass_embed.npy", rng.normal(0, 0.1, (PASSES, D)).astype("<f4")),
            ("gates.npy", np.array([1.0, 0.6, 0.4], "<f4")),
        ]
    )
    fbank = npz_bytes(
        [("window.npy", povey_window().astype("<f4")), ("mel.npy", kaldi_mel_matrix().astype("<f4"))]
    )
    return {
        "engine": (json.dumps(engine, indent=2) + "\n").encode(),
        "fbank": fbank,
        "passes": passes,
        "spm": vocabulary,
        "pre": encoder_pre(rng, scale),
        "pass": encoder_pass(rng, scale),
        "post": encoder_post(rng, scale),
        "decoder": decoder(rng, engine["eos"], scale),
    }


def main():
    out = sys.argv[1]
    contents = build(BENCH_SCALE if "--bench" in sys.argv[2:] else TEST_SCALE)
    files = []
    for file_id, path in FILES:
        data = contents[file_id]
        target = os.path.join(out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        files.append(
            {"id": file_id, "path": path, "size": len(data), "sha": hashlib.sha256(data).hexdigest()}
        )
    # A 40-hex-digit revision that changes whenever any file does.
    revision = hashlib.sha1("".join(f"{f['path']} {f['sha']}\n" for f in files).encode()).hexdigest()
    # "test" tells the application that this model only stands in for the real one: its graphs are
    # seeded noise, so the dictation panel must not present what it outputs as recognition.
    config = {"model": "Vesmo-small int8", "test": True, "revision": revision, "files": files}
    with open(os.path.join(out, "model-config.json"), "w") as f:
        json.dump(config, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
