#!/usr/bin/env python3
"""Mutation testing: plants one small slip at a time in a scratch copy of the
tree, rebuilds what it touches and runs the tests that cover it, to see
whether a test fails.

    scripts/mutate.py [--libraries L,...] [--per-library N | --all] [--seed S]
                      [--resume | --retry] [--committed] [--timeout SECONDS]
                      [--table PATH] [--list]

The slips are those real code has: a comparison flipped or made strict or
non-strict, an integer constant off by one, an arithmetic, bit or logical
operator swapped, a mask or shift dropped, a condition negated, a call
statement removed, the two branches of a conditional swapped. Binary
operators are taken only where written with a space either side, as this
tree formats them, so that template brackets and pointers are left alone.

A mutant is named by a hash of its file, place and change, so a sample can be
resumed (--resume) and a later sweep compared with this one. Each library
gets a seeded sample of about N mutants spread over its files in proportion
to their lines (--all takes every one: days on two cores). Results go to
build/mutate/results.jsonl; --table writes the per-library table with the
survivors, minus those listed as equivalent in tests/mutation/equivalent.txt
("ID reason" a line).

The scratch tree is build/mutate/tree, a copy of the files git tracks as
they stand in the working tree; it builds in build/mutate/build. The tests
run on an X server of the runner's own.
"""
import argparse
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from collections import defaultdict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WORK = ROOT / "build" / "mutate"
TREE = WORK / "tree"
BUILD = WORK / "build"
RESULTS = WORK / "results.jsonl"
# The file a mutant is applied to, until it is restored: a run stopped in
# between leaves its name, and the next run builds that file again.
APPLIED = WORK / "applied"
EQUIVALENT = ROOT / "tests" / "mutation" / "equivalent.txt"

# Each library: its behaviour code, and the test programs that cover it.
LIBRARIES = {
    "libTWFacetKit": (["plugins/libTWFacetKit/*.cpp"], ["facetkit_tests", "facetkit_menu_tests", "sweep_tests"]),
    "libTWNetCodecs": (["plugins/libTWNetCodecs/*.cpp"], ["unit_tests", "plugin_tests", "sweep_tests"]),
    "qvrpicture": (["plugins/qvrpicture/*.cpp"], ["picture_tests", "sweep_tests"]),
    "qvrscreenshot": (["plugins/qvrscreenshot/*.cpp"],
                      ["screenshot_tests", "screenshot_unshared_tests", "sweep_tests"]),
    "qvrtext": (["plugins/qvrtext/*.cpp"], ["qvrtext_tests", "sweep_tests"]),
    "qvrutil": (["plugins/qvrutil/*.cpp"], ["qvrutil_tests", "unit_tests", "sweep_tests"]),
    "qvrprocess": (["plugins/qvrprocess/*.cpp"], ["qvrprocess_tests", "sweep_tests"]),
    "picture": (["picture/*.cpp"], ["picture_tests", "screenshot_tests", "qvrutil_tests", "sweep_tests"]),
    "framework": (["framework/*.cpp"], ["framework_tests", "plugin_tests", "sweep_tests"]),
}

# ---------------------------------------------------------------------------
# Finding the places a slip can go.

def code_view(lines):
    """Each line with comments, string and character literals blanked out
    (same length, so columns stay), and preprocessor lines blanked whole."""
    view = []
    in_block = False
    for line in lines:
        out = []
        i = 0
        stripped = line.lstrip()
        if not in_block and stripped.startswith("#"):
            view.append(" " * len(line))
            continue
        while i < len(line):
            c = line[i]
            if in_block:
                if line.startswith("*/", i):
                    in_block = False
                    out.append("  ")
                    i += 2
                else:
                    out.append(" ")
                    i += 1
            elif line.startswith("//", i):
                out.append(" " * (len(line) - i))
                break
            elif line.startswith("/*", i):
                in_block = True
                out.append("  ")
                i += 2
            elif c in "\"'":
                j = i + 1
                while j < len(line) and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                out.append(" " * (min(j, len(line) - 1) - i + 1))
                i = j + 1
            else:
                out.append(c)
                i += 1
        view.append("".join(out)[: len(line)].ljust(len(line)))
    return view


COMPARISON_FLIP = {"<": ">=", "<=": ">", ">": "<=", ">=": "<", "==": "!=", "!=": "=="}
COMPARISON_STRICT = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}
OPERATOR_SWAP = {"+": "-", "-": "+", "*": "/", "&": "|", "|": "&", "^": "|", "<<": ">>", ">>": "<<",
                 "&&": "||", "||": "&&"}
BINARY = re.compile(r"(?<=\S) (<=|>=|==|!=|<<|>>|&&|\|\||<|>|\+|-|\*|/|&|\||\^) (?=\S)")
INTEGER = re.compile(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|\d+)(?:[uU]?[lL]{0,2}|[lL]{0,2}[uU]?)(?![\w.])")
MASKED = re.compile(r"([\w.>\-\]\)]+) (&|>>|<<) (0[xX][0-9A-Fa-f]+|\d+|k\w+)\b")
CALL_STATEMENT = re.compile(r"^(\s*)((?:[\w:]+(?:\.|->))*[A-Z_a-z][\w:]*(?:<[\w:, ]*>)?\(.*\));\s*$")
DECLARING = re.compile(r"\s*(?:const\s+)?(?:auto|[\w:]+(?:<[^<>]*>)?)\s*[*&]*\s*\w+\s*=[^=]")
KEYWORDS = {"return", "if", "while", "for", "switch", "case", "delete", "throw", "sizeof", "static_assert",
            "else", "do", "goto"}


def operand_end(text, start, stops):
    """Where an operand that starts at `start` ends: at a top-level stop
    character, or at a closing parenthesis it did not open."""
    depth = 0
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif depth == 0 and text.startswith(stops, i):
            return i
    return len(text)


def balanced_end(text, start):
    """The index just past the parenthesis that closes the one at `start`."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i + 1
    return None


def mutants_of(path):
    """Every mutant of one file: dicts of file, line (1-based), column,
    operator, original text and replacement."""
    text = source_text(path)
    lines = text.split("\n")
    view = code_view(lines)
    found = []

    def add(number, column, operator, original, replacement):
        key = f"{path}:{number}:{column}:{original}->{replacement}"
        found.append({"id": hashlib.sha1(key.encode()).hexdigest()[:10], "file": path, "line": number,
                      "column": column, "operator": operator, "original": original, "replacement": replacement})

    for index, code in enumerate(view):
        number = index + 1
        if not code.strip():
            continue
        for m in BINARY.finditer(code):
            op = m.group(1)
            at = m.start(1)
            if op in COMPARISON_FLIP:
                add(number, at, "comparison flipped", op, COMPARISON_FLIP[op])
            if op in COMPARISON_STRICT:
                add(number, at, "comparison strictness", op, COMPARISON_STRICT[op])
            if op in OPERATOR_SWAP:
                add(number, at, "operator swapped", op, OPERATOR_SWAP[op])
        for m in INTEGER.finditer(code):
            literal = m.group(1)
            # Array sizes and template arguments make declarations, not behaviour.
            before = code[: m.start()].rstrip()
            if before.endswith("[") and code[m.end():].lstrip().startswith("]") and "=" not in before:
                continue
            value = int(literal, 16) if literal.lower().startswith("0x") else int(literal)
            for delta in (1, -1):
                changed = value + delta
                if changed < 0:
                    continue
                replacement = hex(changed).upper().replace("0X", "0x") if literal.lower().startswith("0x") \
                    else str(changed)
                add(number, m.start(1), "constant off by one", literal, replacement)
        for m in MASKED.finditer(code):
            add(number, m.start(), "mask or shift dropped", m.group(0), m.group(1))
        for m in re.finditer(r"\b(if|while) \(", code):
            open_at = m.end() - 1
            close = balanced_end(code, open_at)
            if close is None:
                continue
            condition = lines[index][open_at + 1: close - 1]
            # A condition that declares its variable cannot be negated whole.
            if DECLARING.match(condition):
                continue
            add(number, open_at, "condition negated", "(" + condition + ")", "(!(" + condition + "))")
        m = CALL_STATEMENT.match(code)
        if m and m.group(2).split("(")[0].split("::")[-1] not in KEYWORDS and "=" not in m.group(2).split("(")[0]:
            statement = lines[index].strip()
            if statement.endswith(";") and balanced_end(code, code.index("(")) == len(code.rstrip()) - 1:
                add(number, len(m.group(1)), "call removed", statement, ";")
        for m in re.finditer(r" \? ", code):
            first = m.end()
            colon = operand_end(code, first, " : ")
            if not code.startswith(" : ", colon):
                continue
            second = colon + 3
            end = operand_end(code, second, ";")
            while end > second and code[end - 1] in " ,":
                end -= 1
            end = min(end, operand_end(code, second, ","))
            a, b = lines[index][first:colon].strip(), lines[index][second:end].strip()
            if a and b and a != b:
                add(number, m.start(), "branches swapped", lines[index][m.start():end], f" ? {b} : {a}")
    return found


def library_files(library):
    files = []
    for pattern in LIBRARIES[library][0]:
        files += sorted(str(p.relative_to(ROOT)) for p in ROOT.glob(pattern)
                        if source_bytes(str(p.relative_to(ROOT))) is not None)
    return files


def sample(library, per_library, seed):
    """A seeded sample, spread over the files in proportion to their lines."""
    files = library_files(library)
    candidates = {f: mutants_of(f) for f in files}
    if per_library is None:
        return [m for f in files for m in candidates[f]]
    weights = {f: len(source_text(f).split("\n")) for f in files if candidates[f]}
    total = sum(weights.values()) or 1
    rng = random.Random(f"{seed}:{library}")
    chosen = []
    shares = {f: per_library * w / total for f, w in weights.items()}
    # Whole shares first, then the largest remainders, so the sample adds up.
    counts = {f: int(s) for f, s in shares.items()}
    for f in sorted(shares, key=lambda f: shares[f] - counts[f], reverse=True)[: per_library - sum(counts.values())]:
        counts[f] += 1
    for f in files:
        pool = candidates[f]
        chosen += rng.sample(pool, min(counts.get(f, 0), len(pool)))
    return chosen


# ---------------------------------------------------------------------------
# Building and testing.

def run(command, timeout=None, **kwargs):
    """(returncode or None on timeout, output); the whole process group is
    stopped at the time limit."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                               start_new_session=True, **kwargs)
    try:
        output, _ = process.communicate(timeout=timeout)
        return process.returncode, output
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return None, output


# With --committed, files are read as the last commit holds them (name to
# bytes, and the names committed executable), so that work in progress in
# the checkout does not reach the sample.
COMMITTED = {}
COMMITTED_EXECUTABLE = set()


def source_bytes(name):
    """A tracked file's bytes: as committed with --committed, else as it stands."""
    if COMMITTED:
        return COMMITTED.get(name)
    path = ROOT / name
    return path.read_bytes() if path.is_file() else None


def source_text(name):
    return source_bytes(name).decode()


def read_committed():
    listed = subprocess.run(["git", "ls-tree", "-r", "-z", "HEAD"], cwd=ROOT, capture_output=True,
                            check=True).stdout
    for entry in listed.decode().split("\0"):
        if not entry:
            continue
        info, name = entry.split("\t", 1)
        mode, kind, blob = info.split()
        if kind == "blob":
            COMMITTED[name] = subprocess.run(["git", "cat-file", "blob", blob], cwd=ROOT, capture_output=True,
                                             check=True).stdout
            if mode == "100755":
                COMMITTED_EXECUTABLE.add(name)


def copy_tree():
    """The tracked files, into the scratch tree. A file whose bytes differ is
    written anew, so that it is newer than anything built from it (a mutant
    left by a run that was stopped included); the others keep their time, so
    that the build stays incremental."""
    if COMMITTED:
        names = list(COMMITTED)
    else:
        listed = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, capture_output=True, check=True).stdout
        names = [name for name in listed.decode().split("\0") if name]
    for name in names:
        data = source_bytes(name)
        if data is None:
            continue
        executable = name in COMMITTED_EXECUTABLE if COMMITTED else os.access(ROOT / name, os.X_OK)
        target = TREE / name
        if target.is_file() and target.read_bytes() == data:
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        target.chmod(0o755 if executable else 0o644)


def configure():
    BUILD.mkdir(parents=True, exist_ok=True)
    code, output = run(["cmake", "-S", str(TREE), "-B", str(BUILD), "-G", "Ninja",
                        f"-DCMAKE_TOOLCHAIN_FILE={TREE}/cmake/i386-linux.cmake",
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                        # Quicker to build than the shipped -O2 -g, and the same code paths.
                        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG",
                        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG"])
    if code != 0:
        sys.exit("mutate: cmake failed\n" + output[-3000:])


def build(targets, timeout):
    code, output = run(["ninja", "-C", str(BUILD)] + targets, timeout=timeout)
    return code == 0, output


def test(programs, timeout):
    """'killed' when a program fails, 'timed out' when one runs past the
    limit, 'survived' when all pass."""
    for program in programs:
        code, _ = run([str(BUILD / "tests" / program), "--gtest_brief=1"], timeout=timeout, cwd=str(BUILD))
        if code is None:
            return "timed out", program
        if code != 0:
            return "killed", program
    return "survived", None


class Display:
    """An Xvfb of the runner's own, for the tests that draw and capture;
    -noreset, as a server that resets when its last client leaves refuses a
    client that connects just then."""

    def __init__(self):
        number = 99
        while Path(f"/tmp/.X11-unix/X{number}").exists() or Path(f"/tmp/.X{number}-lock").exists():
            number += 1
        self.process = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "640x480x24", "-nolisten", "tcp",
                                         "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(40):
            if Path(f"/tmp/.X11-unix/X{number}").exists():
                break
            time.sleep(0.25)
        os.environ["DISPLAY"] = f":{number}"

    def stop(self):
        self.process.terminate()
        self.process.wait()


def relocate(mutant, reach=40):
    """Points a recorded mutant at the line nearest its old one that still
    holds its original text at its column; False when none does."""
    lines = source_text(mutant["file"]).split("\n")
    column, original = mutant["column"], mutant["original"]
    for distance in range(reach + 1):
        for number in (mutant["line"] - distance, mutant["line"] + distance):
            if 1 <= number <= len(lines) and lines[number - 1][column:column + len(original)] == original:
                mutant["line"] = number
                return True
    return False


def apply(mutant):
    APPLIED.write_text(mutant["file"])
    path = TREE / mutant["file"]
    lines = path.read_text().split("\n")
    line = lines[mutant["line"] - 1]
    column = mutant["column"]
    if mutant["operator"] == "call removed":
        changed = line[:column] + ";"
    else:
        assert line[column:column + len(mutant["original"])] == mutant["original"], mutant
        changed = line[:column] + mutant["replacement"] + line[column + len(mutant["original"]):]
    lines[mutant["line"] - 1] = changed
    path.write_text("\n".join(lines))


def restore(mutant):
    (TREE / mutant["file"]).write_text(source_text(mutant["file"]))
    # Newer than what the mutant built, so that it is built again.
    os.utime(TREE / mutant["file"])
    APPLIED.unlink()


# ---------------------------------------------------------------------------
# Reporting.

def load_results():
    results = {}
    if RESULTS.exists():
        for line in RESULTS.read_text().splitlines():
            entry = json.loads(line)
            results[entry["id"]] = entry
    return results


def load_equivalent():
    reasons = {}
    if EQUIVALENT.exists():
        for line in EQUIVALENT.read_text().splitlines():
            if line.strip() and not line.startswith("#"):
                ident, _, reason = line.partition(" ")
                reasons[ident] = reason.strip()
    return reasons


def describe(m):
    return f"{m['id']} {m['file']}:{m['line']} {m['operator']}: {m['original'].strip()} -> {m['replacement'].strip()}"


def table(plan, results, equivalent):
    rows = ["library           generated  killed  equivalent  survived  timed out  not compiling  rewritten  "
            "killed of the rest",
            "----------------  ---------  ------  ----------  --------  ---------  -------------  ---------  "
            "------------------"]
    survivors = []
    for library, mutants in plan.items():
        outcome = defaultdict(int)
        for m in mutants:
            r = results.get(m["id"])
            state = r["outcome"] if r else "not run"
            if state == "survived" and m["id"] in equivalent:
                state = "equivalent"
            outcome[state] += 1
            if state == "survived":
                survivors.append(describe(m))
        rest = outcome["killed"] + outcome["survived"] + outcome["timed out"]
        share = f"{100 * (outcome['killed'] + outcome['timed out']) / rest:.0f}%" if rest else "-"
        rows.append(f"{library:<16}  {len(mutants):>9}  {outcome['killed']:>6}  {outcome['equivalent']:>10}  "
                    f"{outcome['survived']:>8}  {outcome['timed out']:>9}  {outcome['not compiling']:>13}  "
                    f"{outcome['rewritten']:>9}  {share:>18}" + (f"  ({outcome['not run']} not run)" if outcome["not run"] else ""))
    return "\n".join(rows), survivors


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--libraries", default=",".join(LIBRARIES), help="comma-separated, default all")
    parser.add_argument("--per-library", type=int, default=50)
    parser.add_argument("--all", action="store_true", help="every mutant, not a sample")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--resume", action="store_true", help="skip mutants already in the results")
    parser.add_argument("--timeout", type=int, default=300, help="seconds a test program may run")
    parser.add_argument("--table", help="write the table and the survivors there")
    parser.add_argument("--list", action="store_true", help="print the sample and stop")
    parser.add_argument("--committed", action="store_true",
                        help="mutate the files as the last commit holds them, not as they stand in the checkout")
    parser.add_argument("--retry", action="store_true",
                        help="run again the recorded survivors not listed as equivalent, found again by their text "
                             "where the file has moved; the table then counts the recorded results")
    args = parser.parse_args()

    if args.committed:
        read_committed()
    libraries = [l for l in args.libraries.split(",") if l]
    for library in libraries:
        if library not in LIBRARIES:
            sys.exit(f"mutate: no library {library}; known: {', '.join(LIBRARIES)}")
    if args.retry:
        recorded = load_results()
        equivalent = load_equivalent()
        plan = {library: [] for library in libraries}
        for entry in recorded.values():
            if entry["library"] in plan:
                plan[entry["library"]].append(entry)
        retry = {e["id"] for mutants in plan.values() for e in mutants
                 if e["outcome"] == "survived" and e["id"] not in equivalent}
    else:
        plan = {library: sample(library, None if args.all else args.per_library, args.seed)
                for library in libraries}
    if args.list:
        for library, mutants in plan.items():
            for m in mutants:
                print(library, describe(m))
        return

    results = load_results() if args.resume or args.retry else {}
    if args.retry:
        results = {ident: entry for ident, entry in results.items() if ident not in retry}
    elif not args.resume and RESULTS.exists():
        RESULTS.unlink()
    WORK.mkdir(parents=True, exist_ok=True)
    copy_tree()
    if APPLIED.exists():
        # What was built from it may still hold the mutant.
        os.utime(TREE / APPLIED.read_text())
        APPLIED.unlink()
    configure()
    display = Display()
    try:
        for library, mutants in plan.items():
            programs = LIBRARIES[library][1]
            ok, output = build(programs, None)
            if not ok:
                sys.exit("mutate: the unchanged tree does not build\n" + output[-3000:])
            state, program = test(programs, args.timeout)
            if state != "survived":
                sys.exit(f"mutate: {program} fails on the unchanged tree; fix that first")
            for m in mutants:
                if m["id"] in results and results[m["id"]]["outcome"] != "rewritten":
                    continue
                began = time.time()
                if not relocate(m):
                    # The code it slipped into was rewritten since: a new
                    # sample of the file measures what replaced it.
                    entry = dict(m, library=library, outcome="rewritten", by=None, seconds=0)
                    results[m["id"]] = entry
                    with RESULTS.open("a") as out:
                        out.write(json.dumps(entry) + "\n")
                    print(f"rewritten     {describe(m)}", flush=True)
                    continue
                apply(m)
                try:
                    ok, _ = build(programs, 900)
                    state, program = test(programs, args.timeout) if ok else ("not compiling", None)
                finally:
                    restore(m)
                entry = dict(m, library=library, outcome=state, by=program, seconds=round(time.time() - began))
                results[m["id"]] = entry
                with RESULTS.open("a") as out:
                    out.write(json.dumps(entry) + "\n")
                print(f"{state:<13} {describe(m)}" + (f" [{program}]" if program else ""), flush=True)
    finally:
        display.stop()

    text, survivors = table(plan, results, load_equivalent())
    print(text)
    for s in survivors:
        print("survived:", s)
    if args.table:
        commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=ROOT, capture_output=True,
                                text=True).stdout.strip()
        how = (f"the samples of scripts/mutate.py --per-library {args.per_library} --seed {args.seed}, their "
               f"survivors run again (--retry) at {commit}" if args.retry else
               f"scripts/mutate.py --per-library {args.per_library} --seed {args.seed} at {commit}")
        Path(args.table).write_text(how + "\n\n" + text + "\n\n" +
            "".join(f"survived: {s}\n" for s in survivors))


if __name__ == "__main__":
    main()
