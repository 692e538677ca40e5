"""The kernel's instruction check, run on a small assembled object."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import check_i486_instructions  # noqa: E402

# One function per case; the data object holds bytes that decode as later
# instructions (a CMOV and an ENDBR32) and must be skipped.
SOURCE = r"""
    .text
    .type header, @object
header:
    .byte 0x0f, 0x44, 0xc1, 0xf3, 0x0f, 0x1e, 0xfb, 0x90
    .size header, . - header

    .type plain, @function
plain:
    fninit
    fldcw (%eax)
    fistpll (%ecx)
    bswap %eax
    cmpxchg %ecx, (%edx)
    rep stosl
    lidt (%eax)
    lea 0x0(%esi), %esi
    ret

    .globl _ZN2pc7ReadTscEv
    .type _ZN2pc7ReadTscEv, @function
_ZN2pc7ReadTscEv:
    rdtsc
    ret

    .type later, @function
later:
    cmovne %ecx, %eax
    fcomip %st(1), %st
    endbr32
    nopl 0x0(%eax)
    movq %xmm0, %xmm1
    emms
    cmpxchg8b (%eax)
    rdtsc
    cpuid
    ret
"""

REFUSED = ["cmovne", "fcomip", "endbr32", "nop", "movq", "emms", "cmpxchg8b", "rdtsc", "cpuid"]


class I486Instructions(unittest.TestCase):
    def test_later_instructions_are_refused_with_their_function(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "kernel.s")
            kernel = os.path.join(folder, "kernel.o")
            with open(source, "w") as out:
                out.write(SOURCE)
            subprocess.run(["as", "--32", "-o", kernel, source], check=True)
            refused, checked = check_i486_instructions.refused_instructions(kernel)
        self.assertEqual([function for function, _, _ in refused], ["later"] * len(REFUSED))
        self.assertEqual([text.split()[0] for _, _, text in refused], REFUSED)
        self.assertEqual(checked, 9 + 2 + len(REFUSED) + 1)


if __name__ == "__main__":
    unittest.main()
