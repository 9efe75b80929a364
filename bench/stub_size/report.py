#!/usr/bin/python3
"""Where the bytes of the stub go.

    report.py BUILD_DIR [TOP]

Prints the stub's sections as they lie in the file; what fills them by origin (the
stub's own code, the mingw-w64 start-up, the compiler's runtime, import thunks and
tables, resources), read from the linker's map; and the stub's own functions and
objects by source unit, by class template and the largest ones, read from the symbols.

The map and the symbols come from a second link of the stub with the build's own
command, unstripped and with a map, into BUILD_DIR/stub_size/. The stub's code is
optimised at link time as one unit, so each function is attributed to the source
units whose objects define it; a function local to its unit (static, or in an
anonymous namespace) is found by the one source file that defines a function of its
name, else counted on its own; a function inlined into another counts where it went.
"""
import bisect
import collections
import os
import re
import shlex
import subprocess
import sys

import pefile


def run(command, cwd=None):
    return subprocess.run(command, cwd=cwd, check=True, capture_output=True, text=True).stdout


def relink(build):
    """Links the stub again, unstripped and with a map; returns (unstripped exe,
    map, size of the same link stripped)."""
    commands = run(["ninja", "-C", build, "-t", "commands", "bin/varnook.exe"]).strip().split("\n")
    link = commands[-1]
    link = re.sub(r"^: && ", "", link)
    link = link.split(" && cd ")[0]  # the size print that follows the link
    words = [w for w in shlex.split(link) if w != "-s" and not w.startswith("-Wl,--out-implib")]
    out = os.path.join(build, "stub_size")
    os.makedirs(out, exist_ok=True)
    exe = os.path.abspath(os.path.join(out, "varnook.unstripped.exe"))
    stripped = os.path.abspath(os.path.join(out, "varnook.stripped.exe"))
    mapfile = os.path.abspath(os.path.join(out, "varnook.map"))
    at = words.index("-o")
    run(words[:at + 1] + [exe, f"-Wl,-Map,{mapfile}"] + words[at + 2:], cwd=build)
    run(words[:at + 1] + [stripped, "-s"] + words[at + 2:], cwd=build)
    return exe, mapfile, os.path.getsize(stripped), words[0]


# One input section of the map: the output section it went to, its address, size and
# the file it came from.
InputSection = collections.namedtuple("InputSection", "output address size source")

OUTPUT_RE = re.compile(r"^(\.[\w$.]+|/\d+)\b")
INPUT_RE = re.compile(r"^ (\.\S+|COMMON)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
INPUT_NAME_RE = re.compile(r"^ (\.\S+|COMMON)$")
INPUT_REST_RE = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def read_map(path):
    lines = open(path, encoding="utf-8", errors="replace").read().split("\n")
    lines = lines[lines.index("Linker script and memory map") + 1:]
    sections = []
    output = None
    pending = False
    for line in lines:
        match = INPUT_REST_RE.match(line) if pending else None
        pending = False
        if match is None:
            match = INPUT_RE.match(line)
        if match:
            address, size, source = match.groups()[-3:]
            sections.append(InputSection(output, int(address, 16), int(size, 16), source))
            continue
        if INPUT_NAME_RE.match(line):
            pending = True
            continue
        match = OUTPUT_RE.match(line)
        if match:
            output = match.group(1)
    return [s for s in sections if s.size > 0 and s.address > 0 and not s.output.startswith((".debug", "/"))]


def origin(source):
    """What kind of input a map source is, and its short name."""
    base = os.path.basename(source)
    member = re.match(r"(.*)\((.*)\)$", base)
    library, item = (member.group(1), member.group(2)) if member else (None, base)
    if base.endswith(".res"):
        return "resources", item
    if ".ltrans" in base or (library or "").endswith("_stub.a") or "/varnook.dir/" in source:
        return "the stub's own code and data", item
    if library in ("libmingw32.a", "libmingwex.a") or item in ("crt2.o", "crtbegin.o", "crtend.o"):
        return "mingw-w64 start-up and support", f"{library}({item})" if library else item
    if library in ("libgcc.a", "libgcc_eh.a", "libstdc++.a", "libsupc++.a"):
        return "compiler runtime (libgcc, libstdc++)", f"{library}({item})"
    if library is not None:
        return "import thunks and tables", library
    return "linker", base


def symbol_units(build, nm, underscore):
    """Global symbol -> the source units whose stub objects define it."""
    units = collections.defaultdict(set)
    archives = run(["find", build, "-name", "lib*_stub.a"]).split()
    for archive in sorted(archives):
        for line in run([nm, "-A", "--defined-only", archive]).splitlines():
            parts = line.split()
            if len(parts) < 3:
                continue
            unit = line.split(":")[1].replace(".cpp.obj", "")
            units[unmangle_prefix(parts[-1], underscore)].add(unit)
    return units


def local_definitions(source_root):
    """Function or table name -> the source units that define one of that name at the
    start of a line (as every definition here is written)."""
    found = collections.defaultdict(set)
    definition = re.compile(r"^[A-Za-z_][\w:<>,*& ]*?\b(\w+)(?:\(|\[| = )", re.MULTILINE)
    for directory in ("core", "format", "ui", "installer"):
        folder = os.path.join(source_root, directory)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".cpp"):
                text = open(os.path.join(folder, name), encoding="utf-8", errors="replace").read()
                for match in definition.finditer(text):
                    found[match.group(1)].add(name[:-len(".cpp")])
    return found


def local_name(demangled):
    """'(anonymous namespace)::read_fields(...) [clone .constprop.0]' -> 'read_fields',
    '(anonymous namespace)::unit_words' -> 'unit_words'."""
    head = demangled
    while head.startswith("(anonymous namespace)::"):
        head = head[len("(anonymous namespace)::"):]
    match = re.match(r"^(?:[\w:]*::)?(\w+)(?:\(|$)", head)
    return match.group(1) if match else None


def unmangle_prefix(name, underscore):
    return name[1:] if underscore and name.startswith("_") else name


def demangle(names):
    if not names:
        return {}
    text = run_input(["c++filt"], "\n".join(names))
    return dict(zip(names, text.split("\n")))


def run_input(command, text):
    return subprocess.run(command, input=text, check=True, capture_output=True, text=True).stdout


def template_family(demangled):
    """'Vector<String>::set_count(int)' -> 'Vector<T>'; None for other names."""
    demangled = re.sub(r"^(vtable for |typeinfo for )", "", demangled)
    match = re.match(r"^(?:[\w:]+[&*]* )?([A-Za-z_]\w*)<", demangled)
    if match and "::" in demangled[match.end():]:
        return match.group(1) + "<T>"
    return None


def table(rows, total=None):
    width = max([len(r[0]) for r in rows] + [8])
    for name, size in rows:
        share = f"  {100.0 * size / total:5.1f}%" if total else ""
        print(f"  {name:<{width}}  {size:>8}{share}")


def main():
    build = sys.argv[1]
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    stub = os.path.join(build, "bin", "varnook.exe")
    size = os.path.getsize(stub)
    pe = pefile.PE(stub, fast_load=True)
    underscore = pe.FILE_HEADER.Machine == 0x14C
    machine = "i686" if underscore else "x86-64"

    print(f"== {stub} ({machine}): {size} bytes ({size / 1024:.1f} KiB)")
    print("\n-- sections in the file (raw: padded to the file alignment; used)")
    rows = [("headers", pe.OPTIONAL_HEADER.SizeOfHeaders, "")]
    for section in pe.sections:
        rows.append((section.Name.rstrip(b"\0").decode(errors="replace"), section.SizeOfRawData,
                     section.Misc_VirtualSize))
    for name, raw, used in rows:
        print(f"  {name:<9}  {raw:>8}  {used:>8}")

    exe, mapfile, relinked, compiler = relink(build)
    if relinked != size:
        print(f"\n(the second link, stripped, has {relinked} bytes: the figures below are of that link)")
    sections = read_map(mapfile)
    by_origin = collections.Counter()
    by_item = collections.defaultdict(collections.Counter)
    for s in sections:
        if s.output == ".bss":
            continue
        kind, item = origin(s.source)
        by_origin[kind] += s.size
        by_item[kind][item] += s.size
    used = sum(by_origin.values())
    print(f"\n-- by origin: bytes of the input sections, before padding ({used} in all)")
    table(by_origin.most_common(), used)
    for kind in ("mingw-w64 start-up and support", "compiler runtime (libgcc, libstdc++)",
                 "import thunks and tables"):
        if by_item[kind]:
            print(f"\n-- {kind}")
            table(by_item[kind].most_common(12))

    # The stub's own symbols: those inside its own input sections.
    own = sorted((s.address, s.address + s.size) for s in sections
                 if origin(s.source)[0] == "the stub's own code and data" and s.output != ".bss")
    starts = [start for start, _ in own]

    def is_own(address):
        i = bisect.bisect_right(starts, address) - 1
        return i >= 0 and address < own[i][1]

    nm = compiler.replace("g++", "gcc-nm") if "g++" in compiler else "nm"
    symbols = []
    for line in run([nm, "-S", "--size-sort", exe]).splitlines():
        parts = line.split()
        if len(parts) != 4 or parts[2] in "bBN":
            continue
        address, length, kind, name = int(parts[0], 16), int(parts[1], 16), parts[2], parts[3]
        if is_own(address):
            symbols.append((length, unmangle_prefix(name, underscore), kind))
    names = demangle(sorted({re.sub(r"\..*", "", n) for _, n, _ in symbols} | {n for _, n, _ in symbols}))
    units = symbol_units(build, nm, underscore)
    locals_by_name = local_definitions(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    by_unit = collections.Counter()
    families = collections.Counter()
    for length, name, _ in symbols:
        base = re.sub(r"\..*", "", name)
        owners = units.get(base, set())
        if len(owners) == 1:
            by_unit[next(iter(owners))] += length
        elif owners:
            by_unit["(inline and template code of several units)"] += length
        elif re.match(r"^\.?(rdata|data|text)", name) or name.startswith("LC"):
            by_unit["(literals and tables)"] += length
        else:
            defined_in = locals_by_name.get(local_name(names.get(name, name)) or "", set())
            if len(defined_in) == 1:
                by_unit[next(iter(defined_in))] += length
            else:
                by_unit["(local functions and tables of no single unit)"] += length
        family = template_family(names.get(base, base))
        if family:
            families[family] += length
    own_total = sum(by_unit.values())
    print(f"\n-- the stub's own code and data by source unit ({own_total} bytes)")
    table(by_unit.most_common(top), own_total)
    if families:
        print("\n-- class templates, all instantiations together")
        table(families.most_common(12), own_total)
    print(f"\n-- the {top} largest functions and objects of the stub's own")
    for length, name, kind in sorted(symbols, reverse=True)[:top]:
        print(f"  {length:>7}  {kind}  {names.get(name, name)[:110]}")


if __name__ == "__main__":
    main()
