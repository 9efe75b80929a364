#!/usr/bin/python3
"""Checks the structure of a built stub: a self-contained Windows GUI program that
imports only system libraries, nothing that older Windows versions lack (those
functions are looked up at run time), with its manifest and version information, no
payload section of its own, a stack committed whole (the stub's code does not probe
its stack frames), and for the shipping i686 build a size within its budget.

    check_stub.py varnook.exe i386|amd64
"""
import sys

import pefile

SYSTEM_LIBRARIES = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
                    "comctl32.dll", "comdlg32.dll", "version.dll", "msvcrt.dll"}
LOOKED_UP_AT_RUN_TIME = {b"MoveFileExA", b"GetDiskFreeSpaceExA", b"GradientFill", b"SHChangeNotify",
                         b"OpenProcessToken", b"LookupPrivilegeValueA", b"AdjustTokenPrivileges"}
MACHINES = {"i386": 0x14C, "amd64": 0x8664}
# The shipping i686 stub may grow to this many bytes: the size of NSIS's smallest x86
# stub, which it is measured against (bench/README.md tells how it got below it). The x86-64 build is not
# shipped and has no budget: it grows with the same code as the i686 one, which this
# check already catches wherever the win32 preset is built.
SIZE_BUDGETS = {"i386": 91136}


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []) or []:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def main():
    path, machine = sys.argv[1], sys.argv[2]
    pe = pefile.PE(path)
    failures = []

    if pe.FILE_HEADER.Machine != MACHINES[machine]:
        failures.append(f"machine 0x{pe.FILE_HEADER.Machine:x}, expected {machine}")
    if pe.OPTIONAL_HEADER.Subsystem != pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]:
        failures.append(f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, expected a GUI program")

    for library in pe.DIRECTORY_ENTRY_IMPORT:
        name = library.dll.decode().lower()
        if name not in SYSTEM_LIBRARIES:
            failures.append(f"imports {name}, which is not a system library of every Windows")
        for function in library.imports:
            if function.name in LOOKED_UP_AT_RUN_TIME:
                failures.append(f"imports {function.name.decode()} directly; it must be looked up at run time")

    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    resource_types = {entry.id for entry in resources.entries} if resources else set()
    if pefile.RESOURCE_TYPE["RT_MANIFEST"] not in resource_types:
        failures.append("no manifest")
    strings = version_strings(pe)
    if strings.get("ProductName") != "Varnook" or strings.get("OriginalFilename") != "varnook.exe":
        failures.append(f"version information missing or wrong: {strings}")

    names = [section.Name.rstrip(b"\0").decode(errors="replace") for section in pe.sections]
    if ".vrnk" in names:
        failures.append("the stub itself carries a payload section")

    stack = pe.OPTIONAL_HEADER.SizeOfStackReserve, pe.OPTIONAL_HEADER.SizeOfStackCommit
    if stack[1] != stack[0]:
        failures.append(f"stack of {stack[0]} bytes with only {stack[1]} committed: without stack probes a frame "
                        "may reach past the guard page (link with --stack=reserve,commit of the same size)")

    size = len(pe.__data__)
    budget = SIZE_BUDGETS.get(machine)
    if budget is not None and size > budget:
        failures.append(f"{size} bytes, {size - budget} over the budget of {budget} bytes; "
                        "bench/stub_size/report.sh tells where the bytes go")
    print(f"{path}: {machine}, {len(names)} sections {names}, {size} bytes"
          + (f" (budget {budget})" if budget is not None else ""))
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
