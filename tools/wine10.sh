#!/usr/bin/env bash
# The Debian 13 system that the Windows program's journeys under Wine 10
# run in (tests/e2e/wine10.py), as root:
#
#   tools/wine10.sh
#
# It is the chroot "wine10" beside the Debian 13 leg's, in
# ${XDG_CACHE_HOME:-~/.cache}/biorhythm/debian13 (tools/lib/chroot.sh): a
# copy of the pristine base, reused while current, brought up to date with
# apt, with the project's own "wine10" set installed (tools/setup.sh wine10,
# with CI=true): Wine 10, Xvfb, the session bus, the Japanese locale's
# sources and the gothic face. The harness stays on the host and enters it
# for each program of its session. Its last line is the chroot's folder.
# shellcheck source=SCRIPTDIR/lib/strict.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/strict.sh"
# shellcheck source=SCRIPTDIR/lib/chroot.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/chroot.sh"
chroot_host_ready

started=$SECONDS
chroot_system wine10 "$(cd "$(dirname "$0")/.." && pwd)" wine10
chroot_log "wine10: ready after $((SECONDS - started)) s"
echo "$CHROOT_CACHE/wine10"
