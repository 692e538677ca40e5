#!/usr/bin/env python3
"""Refuses a PC kernel that holds an instruction a 486 does not have.

    check_i486_instructions.py KERNEL.elf...

Disassembles every code section (objdump, Intel syntax) and checks each
instruction against the instruction set of the i486 and its x87 (the 387's):
CMOV, FCOMI, the multi-byte and ENDBR hint NOPs, MMX/SSE and every other
later instruction are refused, as are bytes that decode to nothing.  Two
later instructions are allowed each in the functions that stand for them,
which ask the processor first: CPUID (after the EFLAGS.ID test) and RDTSC
(after CPUID said the counter exists: the general reading and the tick
count's own, which every status wait asks for).  Data objects placed in a code
section (the multiboot header) are skipped.  Prints each refused
instruction with its function and address; exit status 1 if there is one.
"""

import re
import subprocess
import sys

CONDITIONS = "o no b ae e ne be a s ns p np l ge le g c nc z nz na nb nae nbe nl nle ng nge pe po".split()

INTEGER_486 = set("""
aaa aad aam aas adc add and arpl bound bsf bsr bswap bt btc btr bts call cbw cdq clc cld cli
clts cmc cmp cmps cmpsb cmpsw cmpsd cmpxchg cwd cwde daa das dec div enter hlt idiv imul in inc
ins insb insw insd int int3 into invd invlpg iret iretd iretw jcxz jecxz jmp lahf lar lds lea leave
les lfs lgdt lgdtd lgdtw lgs lidt lidtd lidtw lldt lmsw lods lodsb lodsw lodsd loop loope loopne
lsl lss ltr mov movs movsb movsw movsd movsx movzx mul neg nop not or out outs outsb outsw outsd
pop popa popad popaw popf popfd popfw push pusha pushad pushaw pushf pushfd pushfw rcl rcr ret
retf retw rol ror sahf sal sar sbb scas scasb scasw scasd sgdt sgdtd shl shld shr shrd sidt sidtd
sldt smsw stc std sti stos stosb stosw stosd str sub test verr verw wait fwait wbinvd xadd xchg
xlat xlatb xor ljmp lcall
""".split())
INTEGER_486 |= {"j" + c for c in CONDITIONS} | {"set" + c for c in CONDITIONS}

X87_387 = set("""
f2xm1 fabs fadd faddp fiadd fbld fbstp fchs fclex fnclex fcom fcomp fcompp fucom fucomp fucompp
fcos fsin fsincos fdecstp fdiv fdivp fidiv fdivr fdivrp fidivr ffree ficom ficomp fild fincstp
finit fninit fist fistp fld fld1 fldl2t fldl2e fldpi fldlg2 fldln2 fldz fldcw fldenv fmul fmulp
fimul fnop fpatan fprem fprem1 fptan frndint frstor fsave fnsave fscale fsqrt fst fstp fstcw
fnstcw fstenv fnstenv fstsw fnstsw fsub fsubp fisub fsubr fsubrp fisubr ftst fxam fxch fxtract
fyl2x fyl2xp1
""".split())

ALLOWED = INTEGER_486 | X87_387

# Later instructions each allowed in the functions that guard them.
GUARDED = {
    "cpuid": ("pc::(anonymous namespace)::Cpuid(",),
    "rdtsc": ("pc::ReadTsc(", "pc::Clock::Ticks("),
}

PREFIXES = {"rep", "repz", "repnz", "repe", "repne", "lock", "data16", "addr16",
            "cs", "ds", "es", "fs", "gs", "ss"}

# Registers of the processors after the 486 (MMX, SSE, AVX, control and
# debug registers the 486 lacks are not named here: moves to them fault).
LATER_REGISTERS = re.compile(r"\b(mm[0-7]|[xyz]mm\d+|k[0-7])\b")

FUNCTION = re.compile(r"^([0-9a-f]+) <(.*)>:$")
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t(.*)$")
SYMBOL = re.compile(r"^([0-9a-f]+)\s+\S*\s+O\s+(\S+)\s+([0-9a-f]+)\s+(.*)$")


def data_ranges(kernel):
    """Address ranges of data objects in code sections, from the symbol table."""
    table = subprocess.run(["objdump", "-t", "-C", kernel], check=True, capture_output=True,
                           text=True).stdout
    ranges = []
    for line in table.splitlines():
        match = SYMBOL.match(line)
        if match and match.group(2).startswith(".text"):
            start = int(match.group(1), 16)
            ranges.append((start, start + int(match.group(3), 16)))
    return ranges


def refused_instructions(kernel):
    """(function, address, instruction) of each instruction a 486 lacks, and
    the number of instructions checked."""
    listing = subprocess.run(["objdump", "-d", "-C", "-M", "intel", "--no-show-raw-insn", kernel],
                             check=True, capture_output=True, text=True).stdout
    skipped = data_ranges(kernel)
    refused = []
    checked = 0
    function = "?"
    for line in listing.splitlines():
        header = FUNCTION.match(line)
        if header:
            function = header.group(2)
            continue
        match = INSTRUCTION.match(line)
        if not match:
            continue
        address = int(match.group(1), 16)
        if any(start <= address < end for start, end in skipped):
            continue
        text = match.group(2).strip()
        words = text.split()
        while words and words[0] in PREFIXES:
            words = words[1:]
        checked += 1
        mnemonic = words[0] if words else text
        operands = " ".join(words[1:])
        guard = GUARDED.get(mnemonic)
        if guard is not None:
            allowed = function.startswith(guard)  # any of the guarding functions
        elif mnemonic == "nop":
            allowed = not operands  # NOP with an operand is the 0F 1F hint, P6 and later
        else:
            allowed = mnemonic in ALLOWED and not LATER_REGISTERS.search(operands)
        if not allowed:
            refused.append((function, address, text))
    return refused, checked


def main(kernels):
    failed = False
    for kernel in kernels:
        refused, checked = refused_instructions(kernel)
        if checked == 0:
            print("%s: no instructions found" % kernel)
            failed = True
        for function, address, text in refused:
            print("%s: %08x in %s: %s is not an i486 instruction here" % (kernel, address, function, text))
            failed = True
        if not refused and checked:
            print("%s: %d instructions, all of the i486" % (kernel, checked))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
