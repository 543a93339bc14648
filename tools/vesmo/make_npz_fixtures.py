#!/usr/bin/python3
"""NPZ and NPY files written by numpy itself, for the engine's archive and array readers.

Values follow formulas the tests recompute: a[i] = i * 0.25 - 1 (float32, shape (3, 4)),
b[i] = i / 3 (float64, shape (5,)), s = 2.5 (float32 scalar).

    /usr/bin/python3 make_npz_fixtures.py OUT_DIR
"""

import io
import os
import sys
import zipfile

import numpy as np

END_RECORD_WINDOW = 66000
END_RECORD_SIZE = 22
MAX_COMMENT = 65535


def arrays():
    return {
        "a": (np.arange(12, dtype=np.float32) * np.float32(0.25) - 1).reshape(3, 4),
        "b": np.arange(5, dtype=np.float64) / 3,
        "s": np.float32(2.5),
    }


def write_npy(path, array, version=None):
    with open(path, "wb") as f:
        np.lib.format.write_array(f, array, version=version)


def with_end_record_at(out_path, distance):
    """A stored archive whose end record starts `distance` bytes before the end of the file:
    the longest comment, then filler bytes after it."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as archive:
        archive.comment = b"c" * MAX_COMMENT
        member = io.BytesIO()
        np.lib.format.write_array(member, arrays()["a"])
        archive.writestr(zipfile.ZipInfo("a.npy"), member.getvalue())
    filler = distance - END_RECORD_SIZE - MAX_COMMENT
    with open(out_path, "wb") as f:
        f.write(data.getvalue() + b"\0" * filler)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    np.savez(os.path.join(out, "stored.npz"), **arrays())
    np.savez_compressed(os.path.join(out, "compressed.npz"), **arrays())
    write_npy(os.path.join(out, "version2.npy"), arrays()["a"], version=(2, 0))
    write_npy(os.path.join(out, "float64.npy"), arrays()["b"])
    write_npy(os.path.join(out, "scalar.npy"), arrays()["s"])
    write_npy(os.path.join(out, "fortran.npy"), np.asfortranarray(arrays()["a"]))
    write_npy(os.path.join(out, "int32.npy"), np.arange(4, dtype="<i4"))
    write_npy(os.path.join(out, "big_endian.npy"), np.arange(4, dtype=">f4"))
    with_end_record_at(os.path.join(out, "end_record_at_limit.npz"), END_RECORD_WINDOW)
    with_end_record_at(os.path.join(out, "end_record_beyond.npz"), END_RECORD_WINDOW + 1)


if __name__ == "__main__":
    main()
