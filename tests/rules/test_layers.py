"""The layer check of src/, run on small source trees and on its own table."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
from source_tree import SourceTree  # noqa: E402
import check_layers  # noqa: E402

# Headers every tree has, so includes can name them.
HEADERS = ["app/talq.h", "diag/test_layout.h", "drive/app_link.h", "ata/ata.h", "ui/cells.h",
           "platform/platform.h", "platform/task_file.h", "platform/pc/ports.h",
           "pc_kernel/check/check.h", "probe/port_probe.h", "record/result_record.h",
           "readback/drive_record_reader.h", "sim/core/clock.h", "sim/drive/channel_device.h",
           "sim/pc/machine.h", "sim/load/machine_file.h", "host/run.h",
           "passthrough/sat_device.h", "pc_kernel/talq_exit_meaning.h"]


class Layers(SourceTree):
    HEADERS = HEADERS

    def problems(self):
        return check_layers.check_tree(self.src)[0]

    def test_allowed_includes_pass(self):
        cases = [
            ("app/flow.cpp", "diag/test_layout.h"),
            ("diag/scan.cpp", "app/talq.h"),
            ("drive/smart.cpp", "drive/app_link.h"),
            ("drive/smart.cpp", "ata/ata.h"),
            ("ui/windows.cpp", "platform/platform.h"),
            ("platform/pc/keyboard.cpp", "platform/platform.h"),
            ("pc_kernel/check/media_check.cpp", "app/talq.h"),
            ("pc_kernel/talq_program.cpp", "platform/pc/ports.h"),
            ("record/cli/talq_record.cpp", "record/result_record.h"),
            ("record/result_record.cpp", "platform/task_file.h"),
            ("sim/drive/ata_drive.cpp", "platform/task_file.h"),
            ("sim/drive/ata_drive.cpp", "sim/core/clock.h"),
            ("sim/pc/machine.cpp", "sim/drive/channel_device.h"),
            ("sim/load/machine_file.cpp", "sim/pc/machine.h"),
            ("passthrough/drive.cpp", "sim/drive/channel_device.h"),
            ("readback/reader.cpp", "sim/pc/machine.h"),
            ("record/cli/talq_record.cpp", "passthrough/sat_device.h"),
            ("record/cli/talq_record.cpp", "readback/drive_record_reader.h"),
            ("probe/cli/talq_probe.cpp", "sim/load/machine_file.h"),
            ("live/status_meaning.cpp", "pc_kernel/talq_exit_meaning.h"),
            ("host/run.cpp", "sim/pc/machine.h"),
            ("host/run.cpp", "passthrough/sat_device.h"),
        ]
        for file, header in cases:
            with self.subTest(file=file, header=header):
                self.write(file, f'#include <vector>\n#include "{header}"\n')
                self.assertEqual(self.problems(), [])
                os.remove(os.path.join(self.src, file))

    def test_a_forbidden_include_fails_with_file_line_and_rule(self):
        cases = [
            ("app/flow.cpp", "sim/pc/machine.h", "src/app may include only"),
            ("diag/scan.cpp", "host/run.h", "is in src/host"),
            ("ata/ata.cpp", "passthrough/sat_device.h", "is in src/passthrough"),
            ("ui/cells.cpp", "record/result_record.h", "is in src/record"),
            ("drive/smart.cpp", "app/talq.h", "src/drive may include only"),
            ("ata/ata.cpp", "drive/app_link.h", "is in src/drive"),
            ("record/result_record.cpp", "drive/app_link.h", "src/record may include only"),
            ("sim/drive/ata_drive.cpp", "ata/ata.h", "src/sim/drive may include only"),
            ("sim/drive/ata_channel.cpp", "sim/pc/machine.h", "is in src/sim/pc"),
            ("sim/pc/machine.cpp", "sim/load/machine_file.h", "src/sim/pc may include only"),
            ("sim/core/clock.cpp", "sim/drive/channel_device.h", "src/sim/core may include only"),
            ("passthrough/drive.cpp", "sim/pc/machine.h", "is in src/sim/pc"),
            ("record/result_record.cpp", "passthrough/sat_device.h", "src/record may include only"),
            ("probe/port_probe.cpp", "sim/pc/machine.h", "src/probe may include only"),
            ("readback/reader.cpp", "host/run.h", "src/readback may include only"),
            ("sim/pc/machine.cpp", "pc_kernel/check/check.h", "is in src/pc_kernel/check"),
            ("platform/console.cpp", "app/talq.h", "src/platform may include only"),
            ("platform/console.cpp", "platform/pc/ports.h", "is in src/platform/pc"),
            ("platform/pc/boot.cpp", "app/talq.h", "src/platform/pc may include only"),
            ("platform/pc/boot.cpp", "pc_kernel/check/check.h", "is in src/pc_kernel/check"),
            ("passthrough/drive.cpp", "host/run.h", "src/passthrough may include only"),
        ]
        for file, header, reason in cases:
            with self.subTest(file=file, header=header):
                self.write(file, '#include "platform/platform.h"\n' f'#include "{header}"\n')
                problems = self.problems()
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(file + ":2: "), problems[0])
                self.assertIn(reason, problems[0])
                os.remove(os.path.join(self.src, file))

    def test_relative_includes_are_followed(self):
        self.write("diag/scan.cpp", '#include "../sim/pc/machine.h"\n')
        self.assertEqual(len(self.problems()), 1)

    def test_a_folder_without_a_rule_is_refused(self):
        self.write("newfolder/thing.cpp", "#include <cstdint>\n")
        self.assertEqual(self.problems(),
                         ["newfolder/thing.cpp: src/newfolder has no rule of what it may include"])

    def test_no_library_folder_may_include_a_program(self):
        for folder, allowed in check_layers.LIBRARY_RULES.items():
            for entry in allowed:
                for program in check_layers.PROGRAM_RULES:
                    with self.subTest(folder=folder, entry=entry):
                        self.assertFalse(check_layers.allows(entry, program),
                                         f"{folder} may include the program folder {program}")

    def test_the_rules_allow_no_cycle_but_app_and_diag(self):
        # Folders of the table as nodes, "x/**" standing for x; app and diag
        # are one node.
        def node(folder):
            folder = folder[:-3] if folder.endswith("/**") else folder
            return "app+diag" if folder in ("app", "diag") else folder

        edges = {}
        for folder, allowed in check_layers.RULES.items():
            edges.setdefault(node(folder), set()).update(
                node(entry) for entry in allowed if node(entry) != node(folder))
        # Whatever a rule's "x/**" reaches below x is below x: x's own rules
        # count for it, so the graph of the table's folders is enough.
        state = {}

        def visit(n, path):
            state[n] = "open"
            for m in edges.get(n, ()):
                if state.get(m) == "open":
                    self.fail("the rules allow a cycle: " + " -> ".join(path + [n, m]))
                if m not in state:
                    visit(m, path + [n])
            state[n] = "done"

        for n in list(edges):
            if n not in state:
                visit(n, [])

    def test_exit_status_tells_the_result(self):
        self.assertEqual(check_layers.main(["check", self.src]), 0)
        self.write("ui/cells.cpp", '#include "host/run.h"\n')
        self.assertEqual(check_layers.main(["check", self.src]), 1)
        self.assertEqual(check_layers.main(["check"]), 2)


if __name__ == "__main__":
    unittest.main()
