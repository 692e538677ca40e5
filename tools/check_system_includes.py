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

SYSTEM_FOLDERS = ("app", "ata", "drive", "diag", "ui")
LIBRARY_HEADERS = {
    "cstdint", "cstddef", "cstdarg", "cstring", "bit",
    "stdint.h", "stddef.h", "stdarg.h", "string.h",
}
SOURCE_SUFFIXES = (".h", ".cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s*(.*?)\s*(//.*|/\*.*)?$')
ANGLED = re.compile(r'^<([^>]+)>$')
QUOTED = re.compile(r'^"([^"]+)"$')


def project_folder(src_dir, including_file, name):
    """The folder below src/ of the header a quoted include names, or None
    when it names no file.  Like the build: src/ first, then the including
    file's own folder."""
    for base in (src_dir, os.path.dirname(including_file)):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return os.path.dirname(os.path.relpath(path, src_dir))
    return None


def refusal(src_dir, path, target):
    """Why the include of `target` in `path` breaks the rule, or None."""
    angled = ANGLED.match(target)
    if angled:
        header = angled.group(1)
        if header in LIBRARY_HEADERS:
            return None
        return f"<{header}> is not a freestanding header the system may use"
    quoted = QUOTED.match(target)
    if not quoted:
        return f"include of {target} cannot be checked"
    name = quoted.group(1)
    folder = project_folder(src_dir, path, name)
    if folder is None:
        return f'"{name}" names no header of the project'
    if folder.split(os.sep)[0] not in SYSTEM_FOLDERS and folder != "platform":
        return f'"{name}" is in src/{folder}; the system includes only its own folders and platform/'
    return None


def check_file(src_dir, path):
    problems = []
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, start=1):
            include = INCLUDE.match(line)
            if not include:
                continue
            reason = refusal(src_dir, path, include.group(1))
            if reason:
                problems.append(f"{os.path.relpath(path, src_dir)}:{number}: {reason}")
    return problems


def check_tree(src_dir):
    """All problems of the system folders below src_dir, and the number of
    files read."""
    problems, files = [], 0
    for folder in SYSTEM_FOLDERS:
        root = os.path.join(src_dir, folder)
        if not os.path.isdir(root):
            problems.append(f"{folder}: the system folder is missing")
            continue
        for dirpath, _, names in os.walk(root):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    files += 1
                    problems += check_file(src_dir, os.path.join(dirpath, name))
    return problems, files


def main(argv):
    if len(argv) != 2:
        print("usage: check_system_includes.py SRC_DIR", file=sys.stderr)
        return 2
    problems, files = check_tree(os.path.abspath(argv[1]))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{files} files of the system folders include only what they may")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
