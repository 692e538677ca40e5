"""The include check of the system folders, run on small source trees."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
from source_tree import SourceTree  # noqa: E402
import check_system_includes  # noqa: E402

# Headers every tree has, so quoted includes can name them.
HEADERS = ["ata/ata.h", "ui/cells.h", "ui/parts/frame.h", "platform/platform.h",
           "platform/pc/ports.h", "sim/machine.h", "host/run.h"]


class SystemIncludes(SourceTree):
    HEADERS = HEADERS
    FOLDERS = check_system_includes.SYSTEM_FOLDERS

    def problems(self):
        return check_system_includes.check_tree(self.src)[0]

    def test_allowed_includes_pass(self):
        for line in ["#include <cstdint>", "#include <cstring>", "#include <string.h>",
                     "#include <bit>", '#include "ata/ata.h"', '#include "platform/platform.h"',
                     '#include "cells.h"', '#include "ui/parts/frame.h"',
                     "  #  include <cstddef>  // sizes", "// #include <vector>"]:
            with self.subTest(line=line):
                self.write("ui/windows.cpp", line + "\n")
                self.assertEqual(self.problems(), [])

    def test_refused_includes_name_file_line_and_reason(self):
        cases = [
            ("#include <vector>", "<vector> is not a freestanding header"),
            ("#include <string>", "<string> is not a freestanding header"),
            ("#include <iostream>", "<iostream> is not a freestanding header"),
            ("#include <unistd.h>", "<unistd.h> is not a freestanding header"),
            ('#include "sim/machine.h"', "is in src/sim;"),
            ('#include "../host/run.h"', "is in src/host;"),
            ('#include "platform/pc/ports.h"', "is in src/platform/pc;"),
            ('#include "ata/missing.h"', "names no header of the project"),
            ("#include HEADER_MACRO", "cannot be checked"),
        ]
        for line, reason in cases:
            with self.subTest(line=line):
                self.write("diag/scan.cpp", "#include <cstdint>\n" + line + "\n")
                problems = self.problems()
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(os.path.join("diag", "scan.cpp") + ":2: "),
                                problems[0])
                self.assertIn(reason, problems[0])

    def test_every_system_folder_and_header_is_read(self):
        for folder in check_system_includes.SYSTEM_FOLDERS:
            with self.subTest(folder=folder):
                self.write(f"{folder}/deep/part.h", "#include <map>\n")
                self.assertEqual(len(self.problems()), 1)
                os.remove(os.path.join(self.src, folder, "deep", "part.h"))

    def test_other_folders_are_not_checked(self):
        self.write("sim/machine.cpp", "#include <vector>\n#include <iostream>\n")
        self.assertEqual(self.problems(), [])

    def test_exit_status_tells_the_result(self):
        self.assertEqual(check_system_includes.main(["check", self.src]), 0)
        self.write("app/entry.cpp", "#include <memory>\n")
        self.assertEqual(check_system_includes.main(["check", self.src]), 1)
        self.assertEqual(check_system_includes.main(["check"]), 2)


if __name__ == "__main__":
    unittest.main()
