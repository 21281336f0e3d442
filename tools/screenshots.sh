#!/usr/bin/env bash
# Takes the pictures of the program's windows for the documentation
# (tools/screenshots.py windows, which says which):
#
#   tools/screenshots.sh [BINARY [PLATFORM]]
#
# BINARY defaults to build/src/biorhythm, PLATFORM to x11 (x11@2: the
# screen scaled by 2, pictures named screenshot-*-2x.png). A BINARY ending
# in .exe is the Windows build, run under Wine (PLATFORM wine, pictures
# named screenshot-*-windows.png). Builds nothing; build the program first.
# The installer's pages: tools/screenshots.py installer --setup SETUP.exe.
# shellcheck source=SCRIPTDIR/lib/strict.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/strict.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
binary=${1:-$root/build/src/biorhythm}
args=(windows --program "$binary")
[[ -n ${2:-} ]] && args+=(--platform "$2")
exec /usr/bin/python3 "$root/tools/screenshots.py" "${args[@]}"
