#!/usr/bin/env python3
"""Mutation run: puts each mistake of scripts/mutants.toml into a scratch copy of
the source tree, one at a time, rebuilds incrementally, runs the default ctest
suite, and reverts. A mutant is killed when the build passes and some test
fails; it survives when every test passes. Run on demand, not in CI.

    scripts/mutate.py                 every mutant
    scripts/mutate.py --list          the list, with stale entries marked; builds nothing
    scripts/mutate.py --only ID ...   some of them, in the order given
    scripts/mutate.py --stop-on-failure   start no more tests once one fails (names only the first killers)
    scripts/mutate.py --targeted      first only the tests a mutant names (its `tests`); a mutant
                                      that survives them is run against every test, so the score
                                      is still the whole suite's
    scripts/mutate.py --quick         only the tests each mutant names: a first look, whose
                                      survivors may still fall to other tests (not the score)

The scratch copy (build/mutate/source) holds the working tree's files, tracked
and untracked but not ignored, and is synchronised file by file, so unchanged
files keep their times and a rerun rebuilds only what changed. Its build
directory (build/mutate/build) is configured as the default test stage does.
Needs Python 3.11 (tomllib), cmake, ctest and what the default stage needs.
"""

import argparse
import difflib
import filecmp
import os
import re
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

try:
    import tomllib
except ModuleNotFoundError:  # Python < 3.11
    sys.exit("mutate.py needs Python 3.11 or later (tomllib)")

ROOT = Path(__file__).resolve().parent.parent
REQUIRED = ("id", "file", "find", "replace", "description")
OPTIONAL = ("occurrence", "occurrences", "equivalent", "tests")


@dataclass
class Mutant:
    id: str
    file: str
    find: str
    replace: str
    description: str
    occurrence: int | None = None
    occurrences: int | None = None
    equivalent: str | None = None
    tests: str | None = None


def load_mutants(path):
    with open(path, "rb") as f:
        data = tomllib.load(f)
    mutants, seen = [], set()
    for i, entry in enumerate(data.get("mutant", []), 1):
        missing = [k for k in REQUIRED if k not in entry]
        unknown = [k for k in entry if k not in REQUIRED + OPTIONAL]
        if missing or unknown:
            sys.exit(f"{path}: mutant {i} ({entry.get('id', '?')}): missing {missing}, unknown {unknown}")
        if entry["id"] in seen:
            sys.exit(f"{path}: mutant id {entry['id']} given twice")
        if ("occurrence" in entry) != ("occurrences" in entry):
            sys.exit(f"{path}: mutant {entry['id']}: give occurrence and occurrences together")
        if entry["find"] == entry["replace"]:
            sys.exit(f"{path}: mutant {entry['id']}: replacement equals the text")
        seen.add(entry["id"])
        mutants.append(Mutant(**entry))
    return mutants


def closest_line(text, wanted):
    """The line of `text` most like the first line of `wanted`, for a stale report."""
    first = wanted.strip().splitlines()[0].strip() if wanted.strip() else ""
    best, best_ratio, best_number = None, 0.0, 0
    for number, line in enumerate(text.splitlines(), 1):
        ratio = difflib.SequenceMatcher(None, first, line.strip()).ratio()
        if ratio > best_ratio:
            best, best_ratio, best_number = line.strip(), ratio, number
    if best is None or best_ratio < 0.5:
        return "no similar line"
    return f"closest is line {best_number}: {best!r}"


def locate(mutant, tree):
    """(offset of the text to replace, None) or (None, why the mutant is stale)."""
    path = tree / mutant.file
    if not path.is_file():
        return None, f"file {mutant.file} not found"
    text = path.read_text()
    count = text.count(mutant.find)
    first_line = mutant.find.strip().splitlines()[0] if mutant.find.strip() else mutant.find
    if count == 0:
        return None, f"text not found in {mutant.file} (first line {first_line.strip()!r}; {closest_line(text, mutant.find)})"
    if mutant.occurrence is None:
        if count > 1:
            lines = [text.count("\n", 0, m.start()) + 1 for m in re.finditer(re.escape(mutant.find), text)]
            return None, f"text appears {count} times in {mutant.file} (lines {lines}); give occurrence and occurrences"
        return text.index(mutant.find), None
    if count != mutant.occurrences:
        return None, (f"text appears {count} times in {mutant.file}, the list expects {mutant.occurrences} "
                      f"(occurrence {mutant.occurrence} may now be another place)")
    if not 1 <= mutant.occurrence <= count:
        return None, f"occurrence {mutant.occurrence} out of range 1..{count}"
    offset = -1
    for _ in range(mutant.occurrence):
        offset = text.index(mutant.find, offset + 1)
    return offset, None


def source_files():
    out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         cwd=ROOT, check=True, capture_output=True).stdout
    return [f for f in out.decode().split("\0") if f and (ROOT / f).is_file()]


def synchronise(scratch):
    """Copies the working tree into `scratch`, touching only files that differ."""
    wanted = set(source_files())
    copied = 0
    for name in sorted(wanted):
        src, dst = ROOT / name, scratch / name
        if dst.is_file() and filecmp.cmp(src, dst, shallow=False):
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(src, dst)
        os.utime(dst)  # newer than anything built from the old copy
        copied += 1
    removed = 0
    for path in sorted(scratch.rglob("*")):
        if path.is_file() and str(path.relative_to(scratch)) not in wanted:
            path.unlink()
            removed += 1
    return copied, removed


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def build(build_dir, jobs):
    result = run(["cmake", "--build", str(build_dir), "-j", str(jobs)])
    return result.returncode == 0, result.stdout + result.stderr


def ctest(build_dir, jobs, timeout, stop_on_failure, exclude, exclude_regex=None, include_regex=None):
    command = ["ctest", "--test-dir", str(build_dir), "-j", str(jobs), "--timeout", str(timeout)]
    if include_regex:
        command += ["-R", include_regex]
    if stop_on_failure:
        command.append("--stop-on-failure")
    if exclude:
        command += ["-LE", exclude]
    if exclude_regex:
        command += ["-E", exclude_regex]
    result = run(command)
    output = result.stdout + result.stderr
    # "  86 - Suite/Test.Name/param  # GetParam() = ... (Failed)": the name, without the parameter note.
    listed = output.split("The following tests FAILED:")[-1] if "The following tests FAILED:" in output else ""
    failed = [(name.split("  #")[0].strip(), why)
              for name, why in re.findall(r"^\s*\d+ - (.*?) \(([^()]*)\)\s*$", listed, re.M)]
    total = re.search(r"tests passed, (\d+) tests failed out of (\d+)", output)
    ran = int(total.group(2)) if total else 0
    return result.returncode == 0, failed, ran, output


def seconds(s):
    return f"{int(s // 60)}m{s % 60:04.1f}s" if s >= 60 else f"{s:.1f}s"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="list the mutants and whether each still applies")
    parser.add_argument("--only", nargs="+", metavar="ID", help="run only these mutants")
    parser.add_argument("--mutants", default=str(ROOT / "scripts" / "mutants.toml"), help="the mutant list")
    parser.add_argument("--work", default=str(ROOT / "build" / "mutate"), help="scratch source and build directory")
    parser.add_argument("--jobs", type=int, default=4, help="build and ctest jobs (default 4)")
    parser.add_argument("--timeout", type=int, default=120,
                        help="seconds per test before ctest kills it (default 120; the slowest test takes about 25)")
    parser.add_argument("--stop-on-failure", action="store_true",
                        help="start no more tests once one has failed (the longest test runs first anyway, "
                             "so this saves little; by default every killing test is named)")
    parser.add_argument("--targeted", action="store_true",
                        help="run a mutant first against the tests its `tests` regex names (ctest -R), and "
                             "against every test only if it survives them: the same outcome, sooner")
    parser.add_argument("--quick", action="store_true",
                        help="run a mutant only against its `tests` (the whole suite where it names none): "
                             "its survivors may fall to other tests, so this is not the score")
    parser.add_argument("--exclude-label", metavar="LABEL", help="ctest -LE LABEL (the default runs every test)")
    parser.add_argument("--exclude-regex", metavar="REGEX",
                        help="ctest -E REGEX, e.g. octave_test_build_script: it compiles the mutated sources "
                             "again with mkoctfile and compares them with the CMake build, so it sees only "
                             "mutants of matlab/, and it is the slowest test by far")
    parser.add_argument("--results", metavar="FILE",
                        help="also write every mutant's outcome with all its killing tests to FILE "
                             "(default: results.txt in the work directory)")
    args = parser.parse_args()

    mutants = load_mutants(args.mutants)
    if args.only:
        unknown = set(args.only) - {m.id for m in mutants}
        if unknown:
            sys.exit(f"unknown mutant ids: {', '.join(sorted(unknown))}")
        by_id = {m.id: m for m in mutants}
        mutants = [by_id[i] for i in dict.fromkeys(args.only)]
    width = max(len(m.id) for m in mutants)

    if args.list:
        stale = 0
        for m in mutants:
            _, why = locate(m, ROOT)
            stale += why is not None
            mark = "STALE" if why else ("equiv" if m.equivalent else "ok")
            print(f"{m.id:<{width}}  {mark:<5}  {m.file}: {m.description}")
            if why:
                print(f"{'':<{width}}         {why}")
        print(f"{len(mutants)} mutants, {stale} stale")
        return 1 if stale else 0

    started = time.monotonic()
    work = Path(args.work)
    scratch, build_dir = work / "source", work / "build"
    scratch.mkdir(parents=True, exist_ok=True)
    copied, removed = synchronise(scratch)
    print(f"scratch copy {scratch}: {copied} files updated, {removed} removed")
    configure = run(["cmake", "-S", str(scratch), "-B", str(build_dir), "-DBEAMSTEP_WERROR=ON"])
    if configure.returncode != 0:
        sys.exit("configure failed:\n" + configure.stdout + configure.stderr)
    ok, log = build(build_dir, args.jobs)
    if not ok:
        sys.exit("the unmutated tree does not build:\n" + log[-3000:])
    t0 = time.monotonic()
    passed, failed, baseline_count, log = ctest(build_dir, args.jobs, args.timeout, False, args.exclude_label,
                                                args.exclude_regex)
    if not passed:
        sys.exit(f"the unmutated tree fails {[name for name, _ in failed]}:\n" + log[-3000:])
    print(f"baseline: {baseline_count} tests pass in {seconds(time.monotonic() - t0)}"
          f"{' (label ' + args.exclude_label + ' excluded)' if args.exclude_label else ''}"
          f"{' (tests matching ' + args.exclude_regex + ' excluded)' if args.exclude_regex else ''}\n")

    outcomes = {"killed": [], "survived": [], "equivalent": [], "stale": [], "build fails": []}
    results_path = Path(args.results) if args.results else work / "results.txt"
    results = open(results_path, "w", buffering=1)  # line by line: an interrupted run keeps what it did
    results.write(f"# scripts/mutate.py: {len(mutants)} mutants, baseline {baseline_count} tests\n")
    for index, m in enumerate(mutants, 1):
        prefix = f"[{index:>2}/{len(mutants)}] {m.id:<{width}}"
        offset, why = locate(m, scratch)
        if why:
            outcomes["stale"].append(m)
            print(f"{prefix}  STALE        {why}", flush=True)
            results.write(f"{m.id}\tstale\t{why}\n")
            continue
        path = scratch / m.file
        original = path.read_text()
        t = time.monotonic()
        try:
            path.write_text(original[:offset] + m.replace + original[offset + len(m.find):])
            built, log = build(build_dir, args.jobs)
            if not built:
                errors = [line for line in log.splitlines() if "error" in line][:1]
                outcomes["build fails"].append(m)
                results.write(f"{m.id}\tbuild fails\t{errors[0].strip() if errors else ''}\n")
                print(f"{prefix}  BUILD FAILS  {seconds(time.monotonic() - t):>7}  {errors[0].strip() if errors else ''}",
                      flush=True)
                continue
            passed, ran = True, baseline_count
            if (args.targeted or args.quick) and m.tests:
                # A subset of the tests: a kill counts as it is, a survivor meets the whole suite.
                passed, failed, _, log = ctest(build_dir, args.jobs, args.timeout, args.stop_on_failure,
                                               args.exclude_label, args.exclude_regex, m.tests)
            if passed and not (args.quick and m.tests):
                passed, failed, ran, log = ctest(build_dir, args.jobs, args.timeout, args.stop_on_failure,
                                                 args.exclude_label, args.exclude_regex)
        finally:
            path.write_text(original)
        elapsed = seconds(time.monotonic() - t)
        # Fewer tests than the baseline: some disappeared (expected only when stopping early).
        count = "" if ran == baseline_count or (args.stop_on_failure and not passed) else f" [{ran} of {baseline_count} tests ran]"
        if passed:
            status = "EQUIVALENT" if m.equivalent else "SURVIVED"
            outcomes["equivalent" if m.equivalent else "survived"].append(m)
            note = m.equivalent if m.equivalent else m.description
            print(f"{prefix}  {status:<11}  {elapsed:>7}  {note}{count}", flush=True)
            results.write(f"{m.id}\t{status.lower()}\t{elapsed}\t{note}{count}\n")
        else:
            outcomes["killed"].append(m)
            names = ", ".join(f"{name}{'' if why == 'Failed' else ' (' + why + ')'}" for name, why in failed[:4])
            more = f" +{len(failed) - 4} more" if len(failed) > 4 else ""
            flag = "  (listed as equivalent!)" if m.equivalent else ""
            print(f"{prefix}  KILLED       {elapsed:>7}  by {names or 'ctest failure'}{more}{count}{flag}", flush=True)
            every = ", ".join(f"{name} ({why})" for name, why in failed)
            results.write(f"{m.id}\tkilled\t{elapsed}\t{every}{count}\n")

    killed = len(outcomes["killed"])
    scored = killed + len(outcomes["survived"])
    percent = f" ({100 * killed / scored:.0f}%)" if scored else ""
    summary = (f"{'quick look (each mutant against its own tests only)' if args.quick else 'score'}: {killed}/{scored} non-equivalent mutants killed{percent}; "
               f"{len(outcomes['equivalent'])} equivalent survived as explained; "
               f"{len(outcomes['stale'])} stale; {len(outcomes['build fails'])} failed to build; "
               f"run time {seconds(time.monotonic() - started)}")
    print("\n" + summary)
    results.write(summary + "\n")
    results.close()
    print(f"details: {results_path}")
    for key in ("survived", "stale", "build fails"):
        if outcomes[key]:
            print(f"{key}: {', '.join(m.id for m in outcomes[key])}")
    return 0 if not (outcomes["survived"] or outcomes["stale"] or outcomes["build fails"]) else 1


if __name__ == "__main__":
    sys.exit(main())
