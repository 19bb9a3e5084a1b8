#!/usr/bin/env bash
# The whole fault drill: every operation on the player's files with each of its
# calls failed with ENOSPC, EIO, EACCES and EROFS in turn, and the game ended
# before and after each call, the game started again after every run (see
# docs/ROBUSTNESS.md). Builds the drill in the plain build directory (BUILD_DIR,
# "build" by default) and exits non-zero on any loss.
#
#   scripts/drill.sh                  every operation
#   scripts/drill.sh "delete a box"   only those named (as the table names them)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j2 --target vindral_fault_drill
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
exec "$build/tests/vindral_fault_drill" --full "$@"
