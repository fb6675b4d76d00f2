#!/usr/bin/env python3
"""Makes small faults of the kind a developer makes, one at a time, and sees which the suite misses.

  tests/faults/run_faults.py FAULTS.py [ID...]

FAULTS.py defines FAULTS, a list of dicts: id, file (from the tree's root), old (a text that must
occur exactly once in the file), new (what replaces it) and why. Each fault is made in a copy of
the tree in build-faults/tree (the tree itself is never touched): the copy is built and the whole
suite run with the fault in place, and the file is put back before the next. A fault that no test
fails is a gap, unless it is one that no user could notice (marked `judged`, with the reason).
Each result is a line of build-faults/results.jsonl; the summary at the end lists every fault
that passed every test and is not so judged, and every judged one that a test now catches.
Each process of the suite may take 4 GiB, so that a fault that loops filling memory fails.

  tests/faults/run_faults.py tests/faults/faults.py       # every fault of this list"""
import json
import os
import resource
import shutil
import subprocess
import sys
import time
import runpy

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRATCH = os.path.join(ROOT, "build-faults")
TREE = os.path.join(SCRATCH, "tree")
JOBS = os.environ.get("FP_JOBS", str(os.cpu_count()))


def limit_memory():
    # A fault can make a loop that never ends fill memory: 4 GiB a process, and it fails instead.
    resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))


def run(command, timeout):
    done = subprocess.run(command, cwd=TREE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=timeout, preexec_fn=limit_memory)
    return done.returncode, done.stdout


def copy_tree():
    """The tracked files, copied where they differ, so that the build stays incremental."""
    files = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, check=True,
                           stdout=subprocess.PIPE).stdout.decode().split("\0")
    for name in filter(None, files):
        source, target = os.path.join(ROOT, name), os.path.join(TREE, name)
        if os.path.islink(source) or not os.path.isfile(source):
            continue
        if os.path.exists(target) and open(source, "rb").read() == open(target, "rb").read():
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        # Written now, not with the source's time: an object that a fault's build made later
        # than the source was last changed must still be built again.
        shutil.copy(source, target)


def build_and_test(tests=None):
    status, output = run(["cmake", "--build", "build", "-j", JOBS], 3600)
    if status != 0:
        return "does not build", [line for line in output.splitlines() if "error" in line][:5]
    command = ["ctest", "--test-dir", "build", "-j", JOBS, "--timeout", "300"]
    status, output = run(command + (["-R", tests] if tests else []), 7200)
    summary = output.split("The following tests FAILED:")[-1] if status else ""
    failed = [line.split(" - ", 1)[1].rsplit(" (", 1)[0].strip()
              for line in summary.splitlines() if " - " in line]
    return ("caught" if status != 0 else "NOT CAUGHT"), failed


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    faults = runpy.run_path(sys.argv[1])["FAULTS"]
    only = set(sys.argv[2:])
    os.makedirs(TREE, exist_ok=True)
    copy_tree()
    if not os.path.exists(os.path.join(TREE, "build", "CMakeCache.txt")):
        run(["cmake", "--preset", "default"], 600)
    outcome, failed = build_and_test()
    if outcome != "NOT CAUGHT":
        sys.exit(f"run_faults: the tree itself fails ({outcome}): {failed}")
    missed = []
    with open(os.path.join(SCRATCH, "results.jsonl"), "a") as results:
        for fault in faults:
            if only and fault["id"] not in only:
                continue
            path = os.path.join(TREE, fault["file"])
            text = open(path).read()
            result = dict(fault)
            if text.count(fault["old"]) != 1:
                result["outcome"] = f"the old text is there {text.count(fault['old'])} times"
            else:
                result["line"] = text[:text.index(fault["old"])].count("\n") + 1
                started = time.time()
                try:
                    with open(path, "w") as faulty:
                        faulty.write(text.replace(fault["old"], fault["new"]))
                    result["outcome"], result["failed"] = build_and_test(fault.get("tests"))
                finally:
                    with open(path, "w") as restored:
                        restored.write(text)
                result["seconds"] = round(time.time() - started)
            print(f"{fault['id']}: {result['outcome']} {' '.join(result.get('failed', []))[:200]}",
                  flush=True)
            results.write(json.dumps(result, ensure_ascii=False) + "\n")
            results.flush()
            caught = result["outcome"] == "caught"
            if caught == bool(fault.get("judged")):
                place = f"{fault['id']} ({fault['file']}:{result.get('line', '?')})"
                missed.append(f"{place}: {fault['why']}: {result['outcome']}" +
                              (" though judged unnoticeable" if caught else ""))
    run(["cmake", "--build", "build", "-j", JOBS], 3600)
    print("\n".join(["", "To look at again:"] + missed if missed else
                     ["", "Every fault failed a test, but those judged unnoticeable."]))


if __name__ == "__main__":
    main()
