#!/usr/bin/env python3
"""Checks which folders of src/ include which.

Each folder's code may include only the folders its rule names: the system
(app diag drive ata ui) calls down its layers to the platform and never
reaches the simulated PC, the host, the pass-through or the record reader;
the drive services reach the application only through drive/app_link.h,
which is theirs; the record reader and the simulated PC never include the
system; the simulated PC's folders use only those below them; the
pass-through sees the channel's device interface, not the machine; the
platform is the floor and includes nothing above it.  A folder that has no
rule is refused too, so a new folder gets a line here.

Programs (the host, the live launcher, the bare-PC kernels' programs, the
cli folders) have rules of their own: they put the libraries together, so
they may include more than the folder they sit in, and no library folder
may include them.

A rule names folders: "x" is the folder x itself, "x/**" x and every folder
below it.  A file follows the rule of its folder or of the nearest folder
above it that has one.  app and diag are one layer (the application object
and its tests) and may include each other; apart from them the rules allow
no cycle, which the check's own test proves.

usage: check_layers.py SRC_DIR
Prints one line per include that breaks a rule and exits with 1 if any does.
"""
import os
import sys

import include_scan

SYSTEM = ("app", "diag", "drive", "ata", "ui")
SIM = ("sim/core", "sim/drive", "sim/pc", "sim/load")

LIBRARY_RULES = {
    # The system, layer by layer down to the platform.
    "app": ("app", "diag", "drive", "ata", "ui", "platform"),
    "diag": ("diag", "app", "drive", "ata", "ui", "platform"),
    "drive": ("drive", "ata", "platform"),
    "ata": ("ata", "platform"),
    "ui": ("ui", "platform"),
    # The floor: the machine interface and the bare-PC backend below it.
    "platform": ("platform",),
    "platform/pc": ("platform/pc", "platform"),
    # The port probe, freestanding: it runs in the check kernel and on the
    # simulated PC alike.
    "probe": ("probe", "ata", "platform"),
    # The simulated PC, each folder on those before it.
    "sim/core": ("sim/core", "platform"),
    "sim/drive": ("sim/drive", "sim/core", "platform"),
    "sim/pc": ("sim/pc", "sim/drive", "sim/core", "platform"),
    "sim/load": ("sim/load", "sim/pc", "sim/drive", "sim/core", "platform"),
    # Real drives as devices of a channel.
    "passthrough": ("passthrough", "sim/drive", "sim/core", "platform"),
    # The result record, decoded.
    "record": ("record", "platform"),
    # The record read back from a real drive by the system's drive services,
    # on a simulated PC whose channel holds the pass-through drive.
    "readback": ("readback", "drive", "ata", "platform", "passthrough", "record") + SIM,
}

PROGRAM_RULES = {
    # talq: the entry routine on the simulated PC, its result file, real
    # drives; the progress line reads the test window's layout.
    "host": ("host", "app", "diag", "platform", "record", "passthrough") + SIM,
    # talq-live runs talq as a program and shows what its statuses mean.
    "live": ("live", "pc_kernel"),
    # The bare-PC kernels' programs: the talq entry and the check kernel.
    "pc_kernel": ("pc_kernel/**", "platform/**", "probe") + SYSTEM,
    # talq-record, talq-probe.
    "record/cli": ("record/cli", "record", "readback", "passthrough", "platform") + SIM,
    "probe/cli": ("probe/cli", "probe", "platform") + SIM,
}

RULES = {**LIBRARY_RULES, **PROGRAM_RULES}

def allows(entry, folder):
    if entry.endswith("/**"):
        base = entry[:-3]
        return folder == base or folder.startswith(base + "/")
    return folder == entry


def rule_of(folder, rules):
    """The rule's folder for a file in `folder`, or None."""
    while folder:
        if folder in rules:
            return folder
        folder = os.path.dirname(folder)
    return None


def check_file(src_dir, path, rules):
    folder = os.path.dirname(os.path.relpath(path, src_dir)).replace(os.sep, "/")
    shown = os.path.relpath(path, src_dir)
    owner = rule_of(folder, rules)
    if owner is None:
        return [f"{shown}: src/{folder} has no rule of what it may include"]
    problems = []
    for number, written in include_scan.includes(path):
        name = include_scan.quoted_name(written)
        target = include_scan.header_folder(src_dir, path, name) if name else None
        if target is None or target == folder:
            continue
        if not any(allows(entry, target) for entry in rules[owner]):
            problems.append(f'{shown}:{number}: "{name}" is in src/{target}; '
                            f"src/{owner} may include only {', '.join(rules[owner])}")
    return problems


def check_tree(src_dir, rules=RULES):
    """All problems below src_dir, and the number of files read."""
    problems, files = [], 0
    for path in include_scan.source_files(src_dir):
        files += 1
        problems += check_file(src_dir, path, rules)
    return problems, files


def main(argv):
    return include_scan.run(argv, "check_layers.py SRC_DIR", check_tree,
                            "{files} files include only the folders their layer may")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
