#!/usr/bin/env python3
"""Runs two builds of talq on every sample machine and compares what they give.

    tools/compare_outputs.py OLD_TALQ NEW_TALQ        run both, compare
    tools/compare_outputs.py --save DIR TALQ          keep one build's outputs
    tools/compare_outputs.py --against DIR TALQ       compare a build with kept ones
    --only TEXT                                       only the runs whose name holds TEXT

Every machines/*.json and machines/codes/*.json sample is run with a fixed set
of key scripts, scripted (TALQ_KEYS), so in virtual time.  Each run captures the
exit status, standard output and error, the screen log (TALQ_SCREEN_LOG), the
result file (TALQ_RESULT), and every drive's log area and disk image: the
machine file is copied with each drive's `logArea` and `image` moved into a
scratch folder, fresh for each run.  Both builds see the same paths, so the
outputs must be equal byte for byte.  Exit status 0 when they are, 1 when a
run differs (each difference is listed), 2 on bad use.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (arguments, key script): the unattended runs, the summary runs, an aborted
# test and an interactive walk (disclaimer, drive 0, the dialogs' defaults,
# quit); a script that runs out of keys ends with status 250, which is as
# much an output as any other.
SCRIPTS = [
    (["S"], ""),
    (["S", "C"], ""),
    (["S"], "+2000:F10 Enter"),
    (["Q"], "Enter"),
    (["C"], "Enter"),
    ([], "Space Enter Enter Enter Enter Esc Enter"),
    ([], "Space Enter Enter Esc Enter Esc Enter"),
]


def samples():
    found = []
    for folder in ("machines", "machines/codes"):
        path = os.path.join(ROOT, folder)
        found += [os.path.join(folder, name) for name in sorted(os.listdir(path)) if name.endswith(".json")]
    return found


def runs(only):
    for sample in samples():
        for args, keys in SCRIPTS:
            name = f"{sample} [{' '.join(args)}] keys '{keys}'"
            if only is None or only in name:
                yield name, sample, args, keys


def digest(path):
    """A sparse image can be large: its hash stands for it."""
    if not os.path.exists(path):
        return "missing"
    sha = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            sha.update(chunk)
    return f"{os.path.getsize(path)} bytes, sha256 {sha.hexdigest()}"


def hex_lines(path):
    """A binary file as lines of 32 bytes in hex, so a difference names its offset."""
    if not os.path.exists(path):
        return "missing"
    with open(path, "rb") as f:
        data = f.read()
    return "".join(f"{i:06x}: {data[i:i + 32].hex()}\n" for i in range(0, len(data), 32))


def read(path):
    if not os.path.exists(path):
        return "missing"
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "backslashreplace")


def run_one(talq, scratch, sample, args, keys):
    """One run in an emptied scratch folder; its outputs as a dict of texts."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    machine = json.load(open(os.path.join(ROOT, sample)))
    files = []
    for drive in machine.get("drives", []):
        position = drive["position"]
        drive["logArea"] = os.path.join(scratch, f"drive{position}.log")
        files.append((f"log area {position}", drive["logArea"], hex_lines))
        if "image" in drive:
            drive["image"] = os.path.join(scratch, f"drive{position}.img")
            files.append((f"image {position}", drive["image"], digest))
    machine_path = os.path.join(scratch, "machine.json")
    with open(machine_path, "w") as f:
        json.dump(machine, f, indent=2)
    env = {k: v for k, v in os.environ.items() if not k.startswith("TALQ_")}
    env.update(TALQ_MACHINE=machine_path, TALQ_KEYS=keys,
               TALQ_SCREEN_LOG=os.path.join(scratch, "screens.log"),
               TALQ_RESULT=os.path.join(scratch, "result.json"))
    done = subprocess.run([talq] + args, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=600)
    outputs = {
        "status": str(done.returncode),
        "stdout": done.stdout.decode("utf-8", "backslashreplace"),
        "stderr": done.stderr.decode("utf-8", "backslashreplace"),
        "screen log": read(env["TALQ_SCREEN_LOG"]),
        "result file": read(env["TALQ_RESULT"]),
    }
    for name, path, how in files:
        outputs[name] = how(path)
    return outputs


def run_all(talq, only):
    talq = os.path.abspath(talq)
    scratch = os.path.join(tempfile.gettempdir(), f"talq-compare-{os.getpid()}")
    results = {}
    try:
        for name, sample, args, keys in runs(only):
            results[name] = run_one(talq, scratch, sample, args, keys)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return results


def first_difference(old, new):
    old_lines, new_lines = old.splitlines(), new.splitlines()
    for i, (a, b) in enumerate(zip(old_lines, new_lines)):
        if a != b:
            return f"line {i + 1}: {a[:100]!r} / {b[:100]!r}"
    return f"{len(old_lines)} lines / {len(new_lines)} lines"


def compare(old, new):
    differences = 0
    for name in old:
        for item in sorted(set(old[name]) | set(new.get(name, {}))):
            a, b = old[name].get(item), new.get(name, {}).get(item)
            if a != b:
                differences += 1
                print(f"DIFFERS {name}: {item}: {first_difference(a or '', b or '')}")
    runs_compared = len(old)
    items = sum(len(outputs) for outputs in old.values())
    print(f"{runs_compared} runs, {items} outputs compared, {differences} differ")
    return 1 if differences else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--save", metavar="DIR", help="keep the outputs of one build in DIR")
    parser.add_argument("--against", metavar="DIR", help="compare one build with outputs kept in DIR")
    parser.add_argument("--only", metavar="TEXT", help="only the runs whose name holds TEXT")
    parser.add_argument("talq", nargs="+")
    options = parser.parse_args()
    if options.save or options.against:
        if len(options.talq) != 1:
            parser.error("--save and --against take one talq")
        outputs = run_all(options.talq[0], options.only)
        if options.save:
            os.makedirs(options.save, exist_ok=True)
            with open(os.path.join(options.save, "outputs.json"), "w") as f:
                json.dump(outputs, f, indent=1, sort_keys=True)
            print(f"{len(outputs)} runs kept in {options.save}")
            return 0
        with open(os.path.join(options.against, "outputs.json")) as f:
            kept = json.load(f)
        return compare({name: kept[name] for name in outputs}, outputs)
    if len(options.talq) != 2:
        parser.error("give two talq binaries (old and new)")
    return compare(run_all(options.talq[0], options.only), run_all(options.talq[1], options.only))


if __name__ == "__main__":
    sys.exit(main())
