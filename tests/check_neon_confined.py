#!/usr/bin/python3
"""Fails when a function of a 32-bit ARM library other than the NEON kernels holds a NEON
instruction: all such code also runs on cores without NEON, where it would stop the host with
an illegal instruction. The kernels are the functions whose names involve pfx::neon (its
functions, and the lambdas and templates instantiated with its types).

usage: check_neon_confined.py OBJDUMP LIBRARY
"""
import re
import subprocess
import sys

# Registers that VFPv3-D16 lacks: quad registers and d16-d31.
NEON_REGISTERS = re.compile(r"\b(q([0-9]|1[0-5])|d(1[6-9]|2[0-9]|3[01]))\b")


def is_neon(word, mnemonic, operands):
    # ARM state: the Advanced SIMD data-processing and element and structure load/store spaces.
    if (word & 0xFE000000) == 0xF2000000 or (word & 0xFF100000) == 0xF4000000:
        return True
    # In the VFP space: VDUP from a core register, byte and halfword lane moves, and any use of a
    # register only NEON has.
    if not mnemonic.startswith("v"):
        return False
    return (mnemonic.startswith("vdup") or re.match(r"vmov\.([su]?8|[su]?16)$", mnemonic) is not None
            or NEON_REGISTERS.search(operands) is not None)


def main(objdump, library):
    text = subprocess.run([objdump, "-d", "-C", "-w", library],
                          check=True, capture_output=True, text=True).stdout
    function, offenders, thumb = "?", {}, 0
    for line in text.splitlines():
        m = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if m:
            function = m[1]
            continue
        m = re.match(r"^\s*[0-9a-f]+:\t([0-9a-f]{8}) \t(\S+)\s*([^;]*)", line)
        if m is None:
            thumb += re.match(r"^\s*[0-9a-f]+:\t[0-9a-f]{4} ", line) is not None
            continue
        kernel = "pfx::neon" in function or "3pfx4neon" in function  # names objdump left mangled
        if not kernel and is_neon(int(m[1], 16), m[2], m[3]):
            offenders.setdefault(function, f"{m[2]} {m[3].strip()}")
    if thumb:
        sys.exit(f"{library}: {thumb} Thumb instructions, which this check does not read")
    if offenders:
        print(f"{library}: NEON outside the kernels:")
        for function, insn in offenders.items():
            print(f"  {function}: {insn}")
        sys.exit(1)
    print(f"{library}: NEON only in the kernels")


if __name__ == "__main__":
    main(*sys.argv[1:])
