#!/usr/bin/env python3
"""Writes matlab/beamstep_selftest_cases.txt, the golden cases that
beamstep_selftest runs through the compiled modules: the cases of
golden_vectors.txt picked below by number, then every case of
selftest_vectors.txt. Each case is copied line for line and preceded by a
line "from <file> <case number> <what it holds>", which the Octave test
test_selftest_cases checks against the file named. Run by
scripts/regenerate-golden-vectors.sh after the golden files change."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Cases of the golden files that the modules accept (the gateways refuse a
# NaN parameter or a zero spacing before the kernel runs), by file and number.
PICKED = {
    "golden_vectors.txt": {
        1: "ordinary values", 3: "subnormals in the field", 6: "no unknowns (one column)",
        12: "a NaN in the field", 40: "a zero pivot (c = -1/2): Inf and NaN computed",
        60: "a signed zero in the field",
        65: "ordinary values", 67: "subnormals in the field", 70: "no unknowns (one column)",
        76: "a NaN and a signed zero in the field",
        129: "ordinary values", 131: "subnormals in the field", 134: "no unknowns (one row)",
        156: "a NaN in the field",
        193: "ordinary values", 198: "no unknowns (one column)", 199: "subnormals in the field",
        204: "a signed zero in the field", 220: "a NaN in the field",
        257: "ordinary values", 259: "values of any magnitude", 260: "special values in the field",
        262: "no unknowns", 268: "special values in the field",
    },
    # nonlinear_step refuses NaN and Inf in the field: none of these has one.
    "nonlinear_golden_vectors.txt": {
        1: "ordinary values", 2: "a wider field", 3: "subnormals and values of any magnitude",
        4: "subnormals and signed zeros", 5: "a tall narrow field (one column)",
        6: "dsigma = 0: returned unchanged", 38: "no unknowns (one row)",
    },
}


def read_cases(name):
    with open(os.path.join(HERE, name)) as f:
        lines = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    return [lines[i:i + 4] for i in range(0, len(lines), 4)]


def describe_new(block):
    _, kernel, rows, cols = block[0].split()
    rows, cols = int(rows), int(cols)
    if rows >= 10 * cols:
        return "a tall narrow field" + (" with a large mesh ratio" if kernel.startswith("absorption") else "")
    if "nan" in block[2] or "7ff8000000000000" in block[2]:
        return "signed zeros, subnormals and a NaN"
    if kernel.startswith("absorption") or kernel.startswith("relaxation"):
        return "%d column%s solved" % (cols - 1, "" if cols == 2 else "s")
    return "a wide field" if cols > 2 * rows else "a large mesh ratio"


def main():
    out = ["# Golden cases of beamstep_selftest, copied from tests/golden/ by",
           "# tests/golden/make_selftest_cases.py: do not edit by hand. Each case is a",
           "# line \"from <file> <case number> <what it holds>\" and the four lines of",
           "# that case: sizes, parameters, the field before and after the call, every",
           "# double as the 16 hex digits of its bits (column order)."]
    for name, picked in PICKED.items():
        cases = read_cases(name)
        for number in sorted(picked):
            out.append("from %s %d %s" % (name, number, picked[number]))
            out.extend(cases[number - 1])
    for number, block in enumerate(read_cases("selftest_vectors.txt"), start=1):
        out.append("from selftest_vectors.txt %d %s" % (number, describe_new(block)))
        out.extend(block)
    with open(os.path.join(ROOT, "matlab", "beamstep_selftest_cases.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
