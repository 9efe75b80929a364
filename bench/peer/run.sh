#!/usr/bin/env bash
# Varnook side by side with NSIS: one product of about 30 MB made from files on this
# machine, built as Varnook installers (default and best level) and as NSIS installers
# (zlib, LZMA, solid LZMA) that place the same files under Program Files\PeerProduct with
# an uninstaller and an uninstall entry. Prints one table: installer size, build time,
# silent install and silent uninstall time under Wine, and the bare stub's size. Every
# time is the median of RUNS runs; each round goes through every installer, NSIS and
# Varnook alternating, and every install runs in a fresh copy of a template prefix with
# a warm wineserver.
#
#   bench/peer/run.sh [RUNS]          (default 5)
#
# Installs Debian's nsis package when makensis is missing. Builds the optimised builder
# (preset native-release) and the shipping i686 stub (preset win32) when they are
# missing; VARNOOK_BUILD and VARNOOK_STUB name others. Needs a machine that runs 32-bit
# programs: both the i686 stub and NSIS's x86 stubs run under the 32-bit Wine.
# A benchmark, not a test: nothing here runs in CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: bench/peer/run.sh [RUNS]" >&2
    exit 2
}
out=$root/build/bench/peer
mkdir -p "$out"
log=$out/log
: >"$log"
say() { echo "peer: $*" >&2; }
fail() {
    say "$*"
    exit 1
}

# --- what is needed -----------------------------------------------------------------

why=$(scripts/runs-32bit) || fail "$why: the i686 stub and NSIS's x86 stubs need the 32-bit Wine"
[ -x /usr/lib/wine/wine ] || fail "the 32-bit Wine is missing (scripts/setup.sh installs it)"
if ! command -v makensis >/dev/null; then
    say "installing Debian's nsis package (makensis and its stubs)"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get install -y -qq nsis >>"$log" 2>&1 ||
        { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq nsis >>"$log" 2>&1; } ||
        fail "could not install nsis (see $log)"
fi
nsis_stubs=/usr/share/nsis/Stubs

builder=${VARNOOK_BUILD:-build/native-release/bin/varnook-build}
stub=${VARNOOK_STUB:-build/win32/bin/varnook.exe}
if [ ! -x "$builder" ]; then
    [ -z "${VARNOOK_BUILD:-}" ] || fail "VARNOOK_BUILD=$builder is not a program"
    say "building the optimised builder (preset native-release)"
    { cmake --preset native-release && cmake --build --preset native-release --target varnook-build; } >>"$log" 2>&1 ||
        fail "the builder did not build (see $log)"
fi
if [ ! -f "$stub" ]; then
    [ -z "${VARNOOK_STUB:-}" ] || fail "VARNOOK_STUB=$stub does not exist"
    say "building the i686 stub (preset win32)"
    { cmake --preset win32 && cmake --build --preset win32 --target varnook; } >>"$log" 2>&1 ||
        fail "the stub did not build (see $log)"
fi
builder=$(realpath "$builder")
stub=$(realpath "$stub")

# --- the product ----------------------------------------------------------------------

# Four of Wine's x86-64 DLLs and 25 documents from packages that scripts/setup.sh (and
# this script) install, in name order of their place in the product. The total is
# checked: another Wine or Debian release gives other bytes, and then a table that is
# not comparable with the one in bench/README.md.
product_name=PeerProduct
product_files=(
    bin/comctl32.dll=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/comctl32.dll
    bin/msi.dll=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/msi.dll
    bin/shell32.dll=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll
    bin/wininet.dll=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/wininet.dll
    docs/base-files/README=/usr/share/doc/base-files/README
    docs/clang-14/copyright=/usr/share/doc/clang-14/copyright
    docs/cmake/copyright=/usr/share/doc/cmake/copyright
    docs/imagemagick/copyright=/usr/share/doc/imagemagick/copyright
    docs/libtomlplusplus-dev/README.html=/usr/share/doc/libtomlplusplus-dev/README.html
    docs/licenses/Apache-2.0=/usr/share/common-licenses/Apache-2.0
    docs/licenses/Artistic=/usr/share/common-licenses/Artistic
    docs/licenses/BSD=/usr/share/common-licenses/BSD
    docs/licenses/CC0-1.0=/usr/share/common-licenses/CC0-1.0
    docs/licenses/GFDL-1.2=/usr/share/common-licenses/GFDL-1.2
    docs/licenses/GFDL-1.3=/usr/share/common-licenses/GFDL-1.3
    docs/licenses/GPL-1=/usr/share/common-licenses/GPL-1
    docs/licenses/GPL-2=/usr/share/common-licenses/GPL-2
    docs/licenses/GPL-3=/usr/share/common-licenses/GPL-3
    docs/licenses/LGPL-2=/usr/share/common-licenses/LGPL-2
    docs/licenses/LGPL-2.1=/usr/share/common-licenses/LGPL-2.1
    docs/licenses/LGPL-3=/usr/share/common-licenses/LGPL-3
    docs/licenses/MPL-1.1=/usr/share/common-licenses/MPL-1.1
    docs/licenses/MPL-2.0=/usr/share/common-licenses/MPL-2.0
    docs/make/AUTHORS=/usr/share/doc/make/AUTHORS
    docs/ninja-build/manual.html=/usr/share/doc/ninja-build/manual.html
    docs/nsis/copyright=/usr/share/doc/nsis/copyright
    docs/wine64/copyright=/usr/share/doc/wine64/copyright
    docs/xvfb/copyright=/usr/share/doc/xvfb/copyright
    docs/zlib1g-dev/zlib_how.html=/usr/share/doc/zlib1g-dev/examples/zlib_how.html
)
expected_total=30697474

product=$out/product
rm -rf "$product"
mkdir -p "$product/files"
for entry in "${product_files[@]}"; do
    name=${entry%%=*}
    source=${entry#*=}
    [ -f "$source" ] || fail "$source is missing (scripts/setup.sh installs the packages it comes from)"
    mkdir -p "$product/files/$(dirname "$name")"
    cp --preserve=timestamps "$source" "$product/files/$name"
done
# "size name" of every product file, sorted: what each installation must place.
(cd "$product/files" && find . -type f -printf '%s %P\n' | LC_ALL=C sort -k2) >"$product/manifest"
file_count=$(wc -l <"$product/manifest")
total=$(awk '{t += $1} END {print t}' "$product/manifest")
if [ "$total" != "$expected_total" ] || [ "$file_count" != "${#product_files[@]}" ]; then
    fail "the product has $file_count files of $total bytes, not ${#product_files[@]} of $expected_total: this machine's files differ"
fi

# The Varnook product: default options, as a product file would start.
cat >"$product/product.toml" <<EOF
[product]
name = "$product_name"
version = "1.0"
publisher = "Varnook Bench"

[[files]]
source = "files/bin"
name = "bin"

[[files]]
source = "files/docs"
name = "docs"
EOF

# The NSIS product: the same files to \$PROGRAMFILES\\$product_name, an uninstaller that
# deletes each file it placed, and an uninstall entry. ANSI, as the Varnook stub is.
uninstall_key="Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_name"
write_nsi() {
    local compressor=$1 file=$2 folder='' name dir
    {
        echo "Unicode false"
        echo "SetCompressor /FINAL $compressor"
        echo "Name \"$product_name\""
        echo "InstallDir \"\$PROGRAMFILES\\$product_name\""
        echo "RequestExecutionLevel admin"
        echo "Page directory"
        echo "Page instfiles"
        echo "UninstPage uninstConfirm"
        echo "UninstPage instfiles"
        echo "Section"
        while read -r _ name; do
            dir=$(dirname "$name")
            if [ "$dir" != "$folder" ]; then
                folder=$dir
                echo "  SetOutPath \"\$INSTDIR\\${dir//\//\\}\""
            fi
            echo "  File \"$product/files/$name\""
        done <"$product/manifest"
        echo "  SetOutPath \"\$INSTDIR\""
        echo "  WriteUninstaller \"\$INSTDIR\\Uninstall.exe\""
        echo "  WriteRegStr HKLM \"$uninstall_key\" DisplayName \"$product_name\""
        echo "  WriteRegStr HKLM \"$uninstall_key\" UninstallString '\"\$INSTDIR\\Uninstall.exe\"'"
        echo "  WriteRegStr HKLM \"$uninstall_key\" QuietUninstallString '\"\$INSTDIR\\Uninstall.exe\" /S'"
        echo "  WriteRegStr HKLM \"$uninstall_key\" InstallLocation \"\$INSTDIR\""
        echo "SectionEnd"
        echo "Section Uninstall"
        while read -r _ name; do
            echo "  Delete \"\$INSTDIR\\${name//\//\\}\""
        done <"$product/manifest"
        # Deepest folders first.
        awk '{print $2}' "$product/manifest" | while read -r name; do
            while [ "$name" != . ]; do
                name=$(dirname "$name")
                [ "$name" = . ] || echo "$name"
            done
        done | LC_ALL=C sort -u -r | while read -r dir; do
            echo "  RMDir \"\$INSTDIR\\${dir//\//\\}\""
        done
        echo "  Delete \"\$INSTDIR\\Uninstall.exe\""
        echo "  RMDir \"\$INSTDIR\""
        echo "  DeleteRegKey HKLM \"$uninstall_key\""
        echo "SectionEnd"
    } >"$file"
}

# Each installer: "kind name compressor-or-level stub-file"; the order alternates NSIS
# and Varnook.
installers=(
    "nsis nsis-zlib zlib zlib-x86-ansi"
    "varnook varnook-5 5 -"
    "nsis nsis-lzma lzma lzma-x86-ansi"
    "varnook varnook-9 9 -"
    "nsis nsis-lzma-solid /SOLID+lzma lzma_solid-x86-ansi"
)
for row in "${installers[@]}"; do
    read -r kind name how _ <<<"$row"
    [ "$kind" = nsis ] && write_nsi "${how/+/ }" "$product/$name.nsi"
done

build_installer() { # kind name how
    local setup=$out/$2.exe
    case $1 in
    varnook)
        SOURCE_DATE_EPOCH=1700000000 "$builder" build "$product/product.toml" -o "$setup" --level "$3" \
            --stub "$stub" >>"$log" 2>&1
        ;;
    nsis) makensis -V2 "-XOutFile \"$setup\"" "$product/$2.nsi" >>"$log" 2>&1 ;;
    esac
}

# --- Wine: a template prefix, a fresh copy of it for every installation ---------------

. scripts/wine-common.sh
use_loader i686
template=$out/template
session=$out/run
# The template: created once (and kept across runs of this script), its server ended.
scripts/wine-run --dir "$template" cmd /c exit >>"$log" 2>&1 || fail "the template prefix failed (see $log)"
in_session() ( wine_environment "$session" && "$@" )
stop_server() {
    in_session "$WINESERVER" -k 2>/dev/null || true
    in_session "$WINESERVER" -w 2>/dev/null || true
}
cleanup() {
    stop_server
    scripts/wine-session stop "$session" >/dev/null 2>&1 || true
}
trap cleanup EXIT

# A fresh copy of the template, with a warm server on it: the session's display (its
# own Xvfb unless DISPLAY is set; Varnook's stub shows its background window in
# automatic mode too) stays, the last prefix and its server go. The Windows system
# folders' DLLs, which nothing here writes, are hard links; everything else is copied.
fresh_prefix() {
    stop_server
    rm -rf "$session/prefix"
    mkdir -p "$session/prefix"
    local big=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs)
    tar -C "$template/prefix" "${big[@]/#/--exclude=./}" -cf - . | tar -C "$session/prefix" -xf -
    for dir in "${big[@]}"; do
        cp -al "$template/prefix/$dir" "$session/prefix/$dir"
    done
    scripts/wine-session start "$session" >>"$log" 2>&1 || fail "the Wine session failed (see $log)"
    if [ -z "${DISPLAY:-}" ]; then
        DISPLAY=":$(cat "$session/display")"
        export DISPLAY
    fi
    # The 64-bit side is warm (wine-session ran a program); warm the 32-bit side too.
    in_session "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
    # Windows has its desktop before any installer starts; Wine starts its desktop
    # process (explorer /desktop, about 0.5 s) for the first window a program makes.
    # Start it now (rundll32 makes a hidden window): else Varnook's background window
    # would pay for it, and NSIS's silent installer, which makes none, would not.
    in_session "$WINE64" rundll32 user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
}

now_ns() { date +%s%N; }
# Seconds, three decimals, of the command's run; its exit code is not judged (Varnook's
# stub always ends with 1): what it placed or removed is checked afterwards.
timed() {
    local start end
    start=$(now_ns)
    "$@" </dev/null >>"$log" 2>&1 || true
    end=$(now_ns)
    awk -v ns=$((end - start)) 'BEGIN {printf "%.3f", ns / 1e9}'
}

entry_value() { # value name; empty when the entry or value is missing
    in_session "$WINE64" reg query "HKLM\\$uninstall_key" /v "$1" /reg:32 2>/dev/null |
        tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}
unix_path() { # C:\a\b -> the prefix's drive_c/a/b
    local path=${1#[Cc]:\\}
    echo "$session/prefix/drive_c/${path//\\//}"
}

# Checks that the installation placed every product file, and nothing else but the
# installer's own files (the uninstaller; Varnook's also Uninstall.DAT, Install.LOG and
# a shortcut to the uninstaller), under Program Files (x86)\PeerProduct (a 32-bit installer's
# Program Files), and registered that place. Prints "count total".
check_installed() { # name
    local location dir placed
    location=$(entry_value InstallLocation)
    [ -n "$location" ] || fail "$1: no uninstall entry after the installation"
    dir=$(unix_path "$location")
    [ "$dir" = "$session/prefix/drive_c/Program Files (x86)/$product_name" ] ||
        fail "$1: installed to $location, not to Program Files (x86)\\$product_name"
    placed=$(cd "$dir" && find . -type f -printf '%s %P\n' | LC_ALL=C sort -k2 |
        grep -v -E "^[0-9]+ (Uninstall\\.exe|Uninstall\\.DAT|Install\\.LOG|Uninstall $product_name\\.LNK)\$")
    [ "$placed" = "$(cat "$product/manifest")" ] || {
        diff <(echo "$placed") "$product/manifest" >&2 || true
        fail "$1: the placed files differ from the product's"
    }
    echo "$placed" | awk '{t += $1} END {print NR, t}'
}

check_uninstalled() { # kind name dir
    local left
    # Run in place, NSIS's uninstaller cannot delete itself: left there, it shows that
    # _?= was understood and the uninstallation was waited for.
    [ "$1" != nsis ] || [ -f "$3/Uninstall.exe" ] || fail "$2: the uninstaller did not run in place"
    shift
    [ -z "$(entry_value DisplayName)" ] || fail "$1: the uninstall entry is still there"
    left=$(awk '{print $2}' "$product/manifest" | while read -r name; do
        [ ! -e "$2/$name" ] || echo "$name"
    done)
    [ -z "$left" ] || fail "$1: the uninstallation left $(echo "$left" | wc -l) product files"
}

install_switch() { # kind
    case $1 in
    varnook) echo "/a" ;;
    nsis) echo "/S" ;;
    esac
}

# The uninstall command as the list of installed programs would run it quietly, one
# word a line. Varnook: the entry's QuietUninstallString ("...\Uninstall.exe" /a
# /u:"PeerProduct"); Wine would quote again an argument that holds a quote, so
# /u:"PeerProduct" is handed over as /u:PeerProduct, which the stub reads alike. NSIS:
# Uninstall.exe /S, with _?= so that it runs in place and is waited for (without it, it
# copies itself to the temporary folder, starts the copy and ends at once); _?= must
# follow a space unquoted, so it names the folder by its short name.
uninstall_command() { # kind
    local command exe words location
    case $1 in
    varnook)
        command=$(entry_value QuietUninstallString)
        [[ $command == \"* ]] || fail "varnook: the QuietUninstallString $command names no quoted program"
        exe=${command#\"}
        exe=${exe%%\"*}
        echo "$exe"
        read -ra words <<<"${command:${#exe}+2}"
        printf '%s\n' "${words[@]//\"/}"
        ;;
    nsis)
        location=$(entry_value InstallLocation)
        echo "$location\\Uninstall.exe"
        echo "/S"
        echo "_?=$(in_session "$WINE64" winepath -s "$location" | tr -d '\r')"
        ;;
    esac
}

# --- the rounds -----------------------------------------------------------------------

declare -A size build_s install_s uninstall_s
start_load=$(cut -d' ' -f1-3 /proc/loadavg)
say "$runs rounds of ${#installers[@]} installers; output and errors in $log"
for ((round = 1; round <= runs; round++)); do
    # Every other round backwards, so that no installer always follows the same one.
    order=("${installers[@]}")
    if ((round % 2 == 0)); then
        for ((i = 0; i < ${#installers[@]}; i++)); do
            order[i]=${installers[${#installers[@]} - 1 - i]}
        done
    fi
    for row in "${order[@]}"; do
        read -r kind name how _ <<<"$row"
        setup=$out/$name.exe
        rm -f "$setup"
        build_s[$name]+=" $(timed build_installer "$kind" "$name" "$how")"
        [ -f "$setup" ] || fail "$name: the build wrote no installer (see $log)"
        size[$name]=$(stat -c %s "$setup")

        fresh_prefix
        install_s[$name]+=" $(timed in_session "$WINE" "$setup" "$(install_switch "$kind")")"
        placed=$(check_installed "$name")
        dir=$(unix_path "$(entry_value InstallLocation)")
        lines=$(uninstall_command "$kind")
        mapfile -t command <<<"$lines"
        uninstall_s[$name]+=" $(timed in_session "$WINE" "${command[@]}")"
        check_uninstalled "$kind" "$name" "$dir"
        read -r placed_count placed_total <<<"$placed"
        say "round $round, $name: placed and removed $placed_count files of $placed_total bytes"
    done
done

# --- the table ------------------------------------------------------------------------

median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {printf "%.2f", v[int((NR + 1) / 2)]}'; }
"$builder" strip "$out/varnook-5.exe" -o "$out/varnook-bare.exe" >>"$log" 2>&1
{
    echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); load average $start_load at the start," \
        "$(cut -d' ' -f1-3 /proc/loadavg) at the end"
    echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs; makensis $(makensis -VERSION);" \
        "stub $(basename "$stub") $(stat -c %s "$stub") bytes"
    echo "product: $file_count files, $total bytes; each time the median of $runs runs"
    echo
    echo "| installer | bytes | of the product | build s | silent install s | silent uninstall s | bare stub bytes |"
    echo "|---|---:|---:|---:|---:|---:|---:|"
    for row in "${installers[@]}"; do
        read -r kind name how stub_file <<<"$row"
        case $kind in
        varnook) bare=$(stat -c %s "$out/varnook-bare.exe") ;;
        nsis) bare=$(stat -c %s "$nsis_stubs/$stub_file") ;;
        esac
        printf '| %s | %s | %.3f | %s | %s | %s | %s |\n' "$name" "${size[$name]}" \
            "$(awk -v a="${size[$name]}" -v b="$total" 'BEGIN {print a / b}')" \
            "$(median <<<"${build_s[$name]}")" "$(median <<<"${install_s[$name]}")" \
            "$(median <<<"${uninstall_s[$name]}")" "$bare"
    done
    echo
    echo "runs (s), build / install / uninstall:"
    for row in "${installers[@]}"; do
        read -r _ name _ <<<"$row"
        echo "  $name:${build_s[$name]} /${install_s[$name]} /${uninstall_s[$name]}"
    done
} | tee "$out/table.md"
