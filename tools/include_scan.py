"""What the include checks share: the source files below a folder, the
includes of a file, the folder below src/ of the header a quoted include
names, and the command line."""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")

# The whole target of an include line, with any comment after it left off.
INCLUDE = re.compile(r'^\s*#\s*include\s*(.*?)\s*(//.*|/\*.*)?$')
QUOTED = re.compile(r'^"([^"]+)"$')


def source_files(root):
    """The C++ sources below `root`, in a fixed order."""
    for dirpath, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(dirpath, name)


def includes(path):
    """(line number, target) of every include in the file, the target as
    written: <header> or "header"."""
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, start=1):
            include = INCLUDE.match(line)
            if include:
                yield number, include.group(1)


def quoted_name(target):
    """The name a quoted include gives, or None for any other target."""
    quoted = QUOTED.match(target)
    return quoted.group(1) if quoted else None


def header_folder(src_dir, including_file, name):
    """The folder below src/ of the header a quoted include names, or None
    when it names no file there.  Like the build: src/ first, then the
    including file's own folder."""
    for base in (src_dir, os.path.dirname(including_file)):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            relative = os.path.relpath(path, src_dir)
            if relative.startswith(".."):
                return None
            return os.path.dirname(relative).replace(os.sep, "/")
    return None


def run(argv, usage, check_tree, passed):
    """A check's command line: SRC_DIR; one line per problem and status 1
    if there is one, `passed` (with {files}) and 0 if not, 2 for a wrong
    call."""
    if len(argv) != 2:
        print(f"usage: {usage}", file=sys.stderr)
        return 2
    problems, files = check_tree(os.path.abspath(argv[1]))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(passed.format(files=files))
    return 0
