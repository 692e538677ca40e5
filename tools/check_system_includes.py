#!/usr/bin/env python3
"""Checks that the system folders include only what the bare-PC build has.

The system (src/app ata drive diag ui) is built freestanding for the bare PC:
it may include the freestanding library headers below, its own headers and
the machine interface in src/platform (not a backend below it), nothing else:
no library containers, strings or streams, nothing of the simulated PC or the
host program.

usage: check_system_includes.py SRC_DIR
Prints one line per include that breaks the rule and exits with 1 if any does.
"""
import os
import re
import sys

import include_scan

SYSTEM_FOLDERS = ("app", "ata", "drive", "diag", "ui")
LIBRARY_HEADERS = {
    "cstdint", "cstddef", "cstdarg", "cstring", "bit",
    "stdint.h", "stddef.h", "stdarg.h", "string.h",
}
ANGLED = re.compile(r'^<([^>]+)>$')


def refusal(src_dir, path, target):
    """Why the include of `target` in `path` breaks the rule, or None."""
    angled = ANGLED.match(target)
    if angled:
        header = angled.group(1)
        if header in LIBRARY_HEADERS:
            return None
        return f"<{header}> is not a freestanding header the system may use"
    name = include_scan.quoted_name(target)
    if name is None:
        return f"include of {target} cannot be checked"
    folder = include_scan.header_folder(src_dir, path, name)
    if folder is None:
        return f'"{name}" names no header of the project'
    if folder.split("/")[0] not in SYSTEM_FOLDERS and folder != "platform":
        return f'"{name}" is in src/{folder}; the system includes only its own folders and platform/'
    return None


def check_file(src_dir, path):
    shown = os.path.relpath(path, src_dir)
    return [f"{shown}:{number}: {reason}" for number, target in include_scan.includes(path)
            if (reason := refusal(src_dir, path, target))]


def check_tree(src_dir):
    """All problems of the system folders below src_dir, and the number of
    files read."""
    problems, files = [], 0
    for folder in SYSTEM_FOLDERS:
        root = os.path.join(src_dir, folder)
        if not os.path.isdir(root):
            problems.append(f"{folder}: the system folder is missing")
            continue
        for path in include_scan.source_files(root):
            files += 1
            problems += check_file(src_dir, path)
    return problems, files


def main(argv):
    return include_scan.run(argv, "check_system_includes.py SRC_DIR", check_tree,
                            "{files} files of the system folders include only what they may")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
