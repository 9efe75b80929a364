#!/usr/bin/env bash
# Where the stub's bytes go: its sections as they lie in the file, its contents by
# origin (own code, the mingw-w64 start-up, libgcc, import tables, resources), its own
# code by source unit and by class template, and the largest functions and objects.
#
#   bench/stub_size/report.sh [PRESET] [TOP]     (default win32, the shipping stub; 40)
#
# Builds the stub of that preset first (the tree must be configured); the figures come
# from the file and from the linker's map that every build writes beside it.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-win32}
top=${2:-40}
cmake --build --preset "$preset" --target varnook >/dev/null
exec /usr/bin/python3 bench/stub_size/report.py "build/$preset" "$top"
