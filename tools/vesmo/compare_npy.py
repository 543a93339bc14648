#!/usr/bin/python3
"""Exits non-zero unless two .npy files have one shape and differ by at most TOL.

    /usr/bin/python3 compare_npy.py A.npy B.npy TOL
"""

import sys

import numpy as np

a, b = np.load(sys.argv[1]), np.load(sys.argv[2])
tolerance = float(sys.argv[3])
if a.shape != b.shape:
    sys.exit(f"shapes differ: {a.shape} vs {b.shape}")
difference = float(np.max(np.abs(a.astype(np.float64) - b))) if a.size else 0.0
print(f"max abs difference {difference:.3g} over {a.shape}")
sys.exit(0 if difference <= tolerance else 1)
