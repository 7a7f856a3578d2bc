#!/usr/bin/env python3
"""Writes the seed corpus of beamstep_kernel_fuzz into fuzz/corpus/kernel/.

Layout of one input (little-endian): kernel (u8: 0 absorptionImplicitStep,
1 absorptionCrankNicolsonStep, 2 diffractionImplicitStep,
3 diffractionCrankNicolsonStep; or the escape byte 250 and an index byte into
the kernel table, escaped_seeds), rowCount (i32), colCount (i32), four doubles
(position/factorA, step/spacing, coefficient/factorB, spacing; five after the
escape byte), tail length (u8), then field values as doubles (repeated to fill
the field).
"""
import math
import pathlib
import struct

INT32_MAX = 2**31 - 1
INT32_MIN = -2**31
KERNELS = ["absorptionImplicit", "absorptionCrankNicolson", "diffractionImplicit", "diffractionCrankNicolson"]
WORKED_FIELD = [7, 1, 0, 9, 7, 0, 2, 9, 7, 5, 5, 9]  # rows (7,7,7) (1,0,5) (0,2,5) (9,9,9), column-major


def seed(kernel, rows, cols, params, tail=0, field=()):
    data = struct.pack("<Bii", kernel, rows, cols)
    data += struct.pack("<4d", *params)
    data += struct.pack("<B", tail)
    data += struct.pack(f"<{len(field)}d", *field)
    return data


def seeds():
    absorption = (1.0, 1.0, 1.0, 0.0)
    for kernel in (0, 1):
        name = KERNELS[kernel]
        yield f"{name}-5x2", seed(kernel, 5, 2, absorption, 0, [9, 1, 1, 1, 9, 4, 4, 4, 4, 4])
        yield f"{name}-3x3-tail", seed(kernel, 3, 3, absorption, 5, [2, 3, 5])
        yield f"{name}-c4", seed(kernel, 5, 3, (2.0, 1.0, 2.0, 0.0), 0, [0, 1, 1, 1, 0])
        yield f"{name}-negative-c", seed(kernel, 6, 4, (-0.25, 0.5, 1.0, 0.0), 1, [1, -2, 3.5])
        yield f"{name}-zero-spacing", seed(kernel, 4, 3, (1.0, 0.0, 1.0, 0.0), 0, [1, 2])
        yield f"{name}-nan-boundary", seed(kernel, 5, 3, absorption, 2, [math.nan, 1, 2, 3, math.inf])
        yield f"{name}-rows2-colsmax", seed(kernel, 2, INT32_MAX, absorption)
        yield f"{name}-rowsmax-cols1", seed(kernel, INT32_MAX, 1, absorption)
        yield f"{name}-rowsmax-cols2", seed(kernel, INT32_MAX, 2, absorption)
        yield f"{name}-rows3-colsmax", seed(kernel, 3, INT32_MAX, absorption)
        yield f"{name}-negative", seed(kernel, -5, 7, absorption)
        yield f"{name}-min", seed(kernel, INT32_MIN, INT32_MIN, absorption)
        yield f"{name}-zero", seed(kernel, 0, 0, absorption)
    implicit = (0.5, 1.0, 6.25, 1.0)
    crank = (0.5, 1.0, 4.0, 1.0)
    for kernel, params in ((2, implicit), (3, crank)):
        name = KERNELS[kernel]
        yield f"{name}-worked", seed(kernel, 4, 3, params, 0, WORKED_FIELD)
        yield f"{name}-axis-only", seed(kernel, 6, 2, params, 3, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])
        yield f"{name}-rows3", seed(kernel, 3, 9, params, 0, [1, -1, 0.5])
        yield f"{name}-nan-edges", seed(kernel, 5, 4, params, 1, [math.nan, 1, 2, -math.inf, 3])
        yield f"{name}-bad-h", seed(kernel, 5, 5, (-1.5, 1.0, 1.0, 0.0), 0, [1, 2, 3])
        yield f"{name}-nan-params", seed(kernel, 5, 5, (math.nan, math.inf, -math.inf, 0.0), 0, [1])
        yield f"{name}-rows2-colsmax", seed(kernel, 2, INT32_MAX, params)
        yield f"{name}-rowsmax-cols1", seed(kernel, INT32_MAX, 1, params)
        yield f"{name}-rowsmax-cols2", seed(kernel, INT32_MAX, 2, params)
        yield f"{name}-rows3-colsmax", seed(kernel, 3, INT32_MAX, params)
        yield f"{name}-65536-squared", seed(kernel, 65536, 65536, params)
        yield f"{name}-negative", seed(kernel, 7, -3, params)
        yield f"{name}-zero", seed(kernel, 0, 5, params)


ESCAPE = 250


def escaped_seed(index, rows, cols, params, tail=0, field=()):
    # After the escape byte, the kernel's index in the table and its own parameters (five).
    data = struct.pack("<BBii", ESCAPE, index, rows, cols)
    data += struct.pack(f"<{len(params)}d", *params)
    data += struct.pack("<B", tail)
    data += struct.pack(f"<{len(field)}d", *field)
    return data


def escaped_seeds():
    # relaxationStep (index 4): strength, relaxationTime, spacing, step, implicitWeight
    good = (0.5, 2.0, 0.25, 0.1, 0.5)
    yield "relaxation-5x3", escaped_seed(4, 5, 3, good, 0, [0, 1, 2, 1, 0, 0, 3, -1, 2, 0])
    yield "relaxation-70x18-tail", escaped_seed(4, 70, 18, (0.6, 40.0, 0.1, 0.05, 1.0), 3, [1, -2, 3.5, 0.25])
    yield "relaxation-slow", escaped_seed(4, 131, 9, (0.3, 5000.0, 0.125, 0.2, 0.5), 0, [0.5, -0.25])
    yield "relaxation-nan", escaped_seed(4, 6, 4, (math.nan, 2.0, 0.25, 0.1, 0.5), 0, [1, 2, 3])
    yield "relaxation-zero-spacing", escaped_seed(4, 6, 4, (0.5, 2.0, 0.0, 0.1, 0.5), 0, [1, 2, 3])
    yield "relaxation-rowsmax-cols2", escaped_seed(4, INT32_MAX, 2, good)


def main():
    out = pathlib.Path(__file__).resolve().parent / "corpus" / "kernel"
    out.mkdir(parents=True, exist_ok=True)
    for name, data in list(seeds()) + list(escaped_seeds()):
        (out / f"seed-{name}").write_bytes(data)


if __name__ == "__main__":
    main()
