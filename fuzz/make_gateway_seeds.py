#!/usr/bin/env python3
"""Writes the seed corpus of beamstep_gateway_fuzz into fuzz/corpus/gateway/.

Layout of one input (little-endian): module (u8: 0 Orberok, 1 Orbetane,
2 Mullotane, 3 Mullrok), outputs byte (u8: < 224 none, else byte - 223),
input-count byte (u8: < 160 the module's count, < 200 one to three extra,
else byte % count), per input a class byte (u8: < 192 the class the
argument table asks for, else class byte % 8 of double, single, int32,
int64, uint32, logical, char, cell, +8 complex, +16 sparse) and a count byte
(u8: < 200 one element, or the field's length from its sizes; else
byte % 4 elements; for the field, an odd count byte raises warnings as
errors and a class byte below 192 gives its recorded shape by byte % 8:
0 a column, 1 a row, 2-4 rows of rowCount, colCount or rowCount + 1,
5-7 the same as 3-D arrays, where they divide its length), then rowCount and colCount (i32), four doubles (the real
parameters), the field-length byte (u8: % 4 = 0 exactly rowCount*colCount,
1 that plus byte/4 % 16, 2 that minus 1 + byte/4 % 16, 3 a u16 that follows;
a u16 follows too when the length would pass 2^20), then field values.

A module byte of 250 (the escape byte) is followed by an index byte that
selects any in-place module of the registry (escaped_seeds: the modules after
the first four), then the layout above with that module's own number of
doubles (at least four).

A module byte of 252 (to 254) selects nonlinear_step instead: outputs byte
(u8: < 160 one, < 200 none, else byte % 4), input-count byte (u8: < 160
four, < 200 five to seven, else byte % 4), per input a class byte and a count
byte as above, the field's shape (u16 rows % 1100, u8 columns % 16, u8: % 8
== 7 for a third dimension of 2), N, dtau and dsigma (doubles), then field
values.
"""
import math
import pathlib
import struct

INT32_MAX = 2**31 - 1
INT32_MIN = -2**31
MODULES = ["Orberok", "Orbetane", "Mullotane", "Mullrok"]
DOUBLE, SINGLE, INT32, INT64, UINT32, LOGICAL, CHAR, CELL = range(8)
COMPLEX, SPARSE = 8, 16
WORKED_FIELD = [7, 1, 0, 9, 7, 0, 2, 9, 7, 5, 5, 9]
GOOD = {0: (0.5, 1.0, 6.25, 1.0), 1: (0.5, 1.0, 4.0, 1.0), 2: (1.0, 1.0, 1.0, 0.0), 3: (1.0, 1.0, 1.0, 0.0)}


def count_of(module):
    return 7 if module < 2 else 6


def seed(module, rows, cols, params=None, field=(), outputs=0, count_byte=0, kinds=None, counts=None,
         length_byte=0, length16=None):
    n = count_of(module)
    if count_byte < 160:
        nrhs = n
    elif count_byte < 200:
        nrhs = n + 1 + count_byte % 3
    else:
        nrhs = count_byte % n
    kinds = kinds or {}
    counts = counts or {}
    data = struct.pack("<BBB", module, outputs, count_byte)
    for i in range(min(nrhs, 10)):
        data += struct.pack("<BB", kinds.get(i, 0), counts.get(i, 0))
    data += struct.pack("<ii", rows, cols)
    data += struct.pack("<4d", *(params or GOOD[module]))
    if n - 1 < nrhs:
        data += struct.pack("<B", length_byte)
        if length16 is not None:
            data += struct.pack("<H", length16)
    data += struct.pack(f"<{len(field)}d", *field)
    return data


def kind(element_class, flags=0):
    return 192 + element_class + flags  # 192 has bits 0-4 clear: class in bits 0-2, flags in 3 and 4


def seeds():
    for m in range(4):
        name = MODULES[m]
        n = count_of(m)
        f = n - 1
        rows, cols, field = (4, 3, WORKED_FIELD) if m < 2 else (5, 2, [9, 1, 1, 1, 9, 4, 4, 4, 4, 4])
        yield f"{name}-good", seed(m, rows, cols, field=field)
        yield f"{name}-tail", seed(m, rows, cols, field=field, length_byte=1 + 4 * 5)
        yield f"{name}-short", seed(m, rows, cols, field=field, length_byte=2)
        yield f"{name}-output", seed(m, rows, cols, field=field, outputs=224)
        yield f"{name}-too-few", seed(m, rows, cols, field=field, count_byte=200 + (n - 1) * 0)
        yield f"{name}-extra", seed(m, rows, cols, field=field, count_byte=161)
        yield f"{name}-rows-max", seed(m, INT32_MAX, 4, field=[1, 2, 3], length_byte=3, length16=20)
        yield f"{name}-cols-max", seed(m, 5, INT32_MAX, field=[1, 2, 3], length_byte=3, length16=20)
        yield f"{name}-both-max", seed(m, INT32_MAX, INT32_MAX, length_byte=3, length16=0)
        yield f"{name}-65536-squared", seed(m, 65536, 65536, length_byte=3, length16=0)
        yield f"{name}-65536-squared-short", seed(m, 65536, 65536, field=[1], length_byte=3, length16=7)
        yield f"{name}-negative", seed(m, -5, 4, field=[1, 2], length_byte=3, length16=6)
        yield f"{name}-zero", seed(m, 0, 0, length_byte=3, length16=0)
        yield f"{name}-min", seed(m, INT32_MIN, INT32_MIN, length_byte=3, length16=3)
        yield f"{name}-zero-cols-max", seed(m, INT32_MAX, 0, length_byte=3, length16=1)
        yield f"{name}-rows2", seed(m, 2, 4, field=[1, 2, 3])
        yield f"{name}-size-double", seed(m, rows, cols, field=field, kinds={0: kind(DOUBLE)})
        yield f"{name}-size-complex", seed(m, rows, cols, field=field, kinds={1: kind(INT32, COMPLEX)})
        yield f"{name}-size-empty", seed(m, rows, cols, field=field, counts={0: 200})
        yield f"{name}-param-empty", seed(m, rows, cols, field=field, counts={3: 200})
        yield f"{name}-param-array", seed(m, rows, cols, field=field, counts={2: 203})
        yield f"{name}-param-single", seed(m, rows, cols, field=field, kinds={2: kind(SINGLE)})
        yield f"{name}-field-single", seed(m, rows, cols, field=field, kinds={f: kind(SINGLE)})
        yield f"{name}-field-complex", seed(m, rows, cols, field=field, kinds={f: kind(DOUBLE, COMPLEX)})
        yield f"{name}-field-sparse", seed(m, rows, cols, field=field, kinds={f: kind(DOUBLE, SPARSE)})
        yield f"{name}-field-cell", seed(m, rows, cols, field=field, kinds={f: kind(CELL)})
        yield f"{name}-field-empty", seed(m, rows, cols, counts={f: 200})
        yield f"{name}-nan", seed(m, rows, cols, params=(math.nan, 1.0, 1.0, 1.0), field=field)
        yield f"{name}-inf", seed(m, rows, cols, params=(1.0, math.inf, 1.0, 1.0), field=field)
        yield f"{name}-zero-spacing", seed(m, rows, cols, params=(0.5, 0.0, 4.0, 0.0), field=field)
        yield f"{name}-nan-field", seed(m, rows, cols, field=[math.nan, math.inf, -math.inf, 5e-324])
    for m in range(4):
        name = MODULES[m]
        f = count_of(m) - 1
        rows, cols, field = (4, 3, WORKED_FIELD) if m < 2 else (5, 2, [9, 1, 1, 1, 9, 4, 4, 4, 4, 4])
        for layout in range(1, 8):
            yield f"{name}-shape{layout}", seed(m, rows, cols, field=field, kinds={f: layout})
            yield f"{name}-shape{layout}-warning-as-error", seed(m, rows, cols, field=field, kinds={f: layout},
                                                                  counts={f: 1})
    yield "Orberok-bad-h", seed(0, 4, 3, params=(-2.0, 1.0, 6.25, 1.0), field=WORKED_FIELD)
    yield "Orbetane-negative-step", seed(1, 4, 3, params=(0.5, -1.0, 4.0, 1.0), field=WORKED_FIELD)
    yield "Orbetane-tiny-h", seed(1, 4, 3, params=(0.5, 1e-300, 1e-300, 1.0), field=WORKED_FIELD)
    yield "Mullrok-negative-c", seed(3, 5, 3, params=(-0.25, 1.0, 1.0, 0.0), field=[1, 2, 3])
    yield "Mullotane-huge-c", seed(2, 5, 3, params=(1e200, 1e-200, 1e200, 0.0), field=[1, 2, 3])


ESCAPE = 250
# The in-place modules after the first four, reached through the escape byte
# and their index in the registry's order of in-place modules: index, name,
# input count, good real parameters.
LATER = [(4, "relaxation_step", 8, (0.5, 2.0, 0.25, 0.1, 0.5))]


def escaped_seed(index, count, rows, cols, params, field=(), outputs=0, count_byte=0, kinds=None, counts=None,
                 length_byte=0):
    # As seed(), after the escape byte and the module's index, with its own number of reals.
    if count_byte < 160:
        nrhs = count
    elif count_byte < 200:
        nrhs = count + 1 + count_byte % 3
    else:
        nrhs = count_byte % count
    kinds = kinds or {}
    counts = counts or {}
    data = struct.pack("<BBBB", ESCAPE, index, outputs, count_byte)
    for i in range(min(nrhs, 10)):
        data += struct.pack("<BB", kinds.get(i, 0), counts.get(i, 0))
    data += struct.pack("<ii", rows, cols)
    data += struct.pack(f"<{len(params)}d", *params)
    if count - 1 < nrhs:
        data += struct.pack("<B", length_byte)
    data += struct.pack(f"<{len(field)}d", *field)
    return data


def escaped_seeds():
    field = [0, 1, 2, 1, 0, 0, 3, -1, 2, 0, 4, 4, 4, 4, 4]
    for index, name, count, good in LATER:
        f = count - 1
        yield f"{name}-good", escaped_seed(index, count, 5, 3, good, field)
        yield f"{name}-tail", escaped_seed(index, count, 5, 3, good, field, length_byte=1 + 4 * 5)
        yield f"{name}-short", escaped_seed(index, count, 5, 3, good, field, length_byte=2)
        yield f"{name}-output", escaped_seed(index, count, 5, 3, good, field, outputs=224)
        yield f"{name}-too-few", escaped_seed(index, count, 5, 3, good, field, count_byte=200)
        yield f"{name}-nan", escaped_seed(index, count, 5, 3, (math.nan,) + good[1:], field)
        yield f"{name}-zero-spacing", escaped_seed(index, count, 5, 3, good[:2] + (0.0,) + good[3:], field)
        yield f"{name}-field-single", escaped_seed(index, count, 5, 3, good, field, kinds={f: kind(SINGLE)})
        yield f"{name}-shape3", escaped_seed(index, count, 5, 3, good, field, kinds={f: 3})
    # relaxation_step's own bounds: a negative relaxation time, a weight
    # outside [1/2, 1], a negative strength*step, weights that overflow.
    yield "relaxation_step-negative-time", escaped_seed(4, 8, 5, 3, (0.5, -2.0, 0.25, 0.1, 0.5), field)
    yield "relaxation_step-weight-low", escaped_seed(4, 8, 5, 3, (0.5, 2.0, 0.25, 0.1, 0.25), field)
    yield "relaxation_step-weight-high", escaped_seed(4, 8, 5, 3, (0.5, 2.0, 0.25, 0.1, 1.5), field)
    yield "relaxation_step-negative-strength", escaped_seed(4, 8, 5, 3, (-0.5, 2.0, 0.25, 0.1, 0.5), field)
    yield "relaxation_step-overflow", escaped_seed(4, 8, 5, 3, (0.5, 1e300, 1e-300, 0.1, 0.5), field)
    yield "relaxation_step-slow", escaped_seed(4, 8, 5, 3, (0.5, 2000.0, 0.25, 0.1, 1.0), field)


NONLINEAR = 252
SINE = [math.sin(2 * math.pi * i / 16) for i in range(17)]


def nonlinear_seed(rows, cols, params=(1.0, 0.4, 0.3), field=(), outputs=0, count_byte=0, kinds=None, counts=None,
                   third=0):
    if count_byte < 160:
        nrhs = 4
    elif count_byte < 200:
        nrhs = 5 + count_byte % 3
    else:
        nrhs = count_byte % 4
    kinds = kinds or {}
    counts = counts or {}
    data = struct.pack("<BBB", NONLINEAR, outputs, count_byte)
    for i in range(min(nrhs, 10)):
        data += struct.pack("<BB", kinds.get(i, 0), counts.get(i, 0))
    data += struct.pack("<HBB", rows, cols, third)
    data += struct.pack("<3d", *params)
    data += struct.pack(f"<{len(field)}d", *field)
    return data


def nonlinear_seeds():
    n = "nonlinear_step"
    yield f"{n}-good", nonlinear_seed(17, 3, field=SINE)
    yield f"{n}-negative-N", nonlinear_seed(17, 3, params=(-2.0, 0.4, 0.3), field=SINE)
    yield f"{n}-many-substeps", nonlinear_seed(17, 2, params=(50.0, 0.1, 1.0), field=SINE)
    yield f"{n}-too-many-substeps", nonlinear_seed(17, 2, params=(1e8, 1e-3, 1.0), field=SINE)
    yield f"{n}-long", nonlinear_seed(1050, 15, params=(1.0, 0.01, 0.2), field=SINE)
    yield f"{n}-signed-zeros", nonlinear_seed(9, 2, field=[0.0, -0.0, 0.5, -0.0, 5e-324, -5e-324])
    yield f"{n}-no-output", nonlinear_seed(17, 3, field=SINE, outputs=160)
    yield f"{n}-two-outputs", nonlinear_seed(17, 3, field=SINE, outputs=202)
    yield f"{n}-too-few", nonlinear_seed(17, 3, field=SINE, count_byte=203)
    yield f"{n}-extra", nonlinear_seed(17, 3, field=SINE, count_byte=161)
    yield f"{n}-two-rows", nonlinear_seed(2, 5, field=SINE)
    yield f"{n}-empty", nonlinear_seed(0, 0)
    yield f"{n}-dsigma-zero", nonlinear_seed(17, 3, params=(1.0, 0.4, 0.0), field=SINE)
    yield f"{n}-N-zero", nonlinear_seed(17, 3, params=(0.0, 0.4, 0.3), field=SINE)
    yield f"{n}-three-d", nonlinear_seed(5, 3, field=SINE, third=7)
    yield f"{n}-field-single", nonlinear_seed(17, 3, field=SINE, kinds={0: kind(SINGLE)})
    yield f"{n}-field-complex", nonlinear_seed(17, 3, field=SINE, kinds={0: kind(DOUBLE, COMPLEX)})
    yield f"{n}-field-sparse", nonlinear_seed(17, 3, field=SINE, kinds={0: kind(DOUBLE, SPARSE)})
    yield f"{n}-param-int32", nonlinear_seed(17, 3, field=SINE, kinds={2: kind(INT32)})
    yield f"{n}-param-empty", nonlinear_seed(17, 3, field=SINE, counts={3: 200})
    yield f"{n}-nan-N", nonlinear_seed(17, 3, params=(math.nan, 0.4, 0.3), field=SINE)
    yield f"{n}-dtau-zero", nonlinear_seed(17, 3, params=(1.0, 0.0, 0.3), field=SINE)
    yield f"{n}-dsigma-negative", nonlinear_seed(17, 3, params=(1.0, 0.4, -0.3), field=SINE)
    yield f"{n}-ratio-overflows", nonlinear_seed(17, 3, params=(1.0, 1e-300, 1e300), field=SINE)
    yield f"{n}-nan-field", nonlinear_seed(17, 3, field=[1.0, math.nan, math.inf])
    yield f"{n}-huge-field", nonlinear_seed(17, 3, params=(1e-300, 1.0, 1.0), field=[1e300, -1e300, 1e-300])


def main():
    out = pathlib.Path(__file__).resolve().parent / "corpus" / "gateway"
    out.mkdir(parents=True, exist_ok=True)
    for name, data in list(seeds()) + list(escaped_seeds()) + list(nonlinear_seeds()):
        (out / f"seed-{name}").write_bytes(data)


if __name__ == "__main__":
    main()
