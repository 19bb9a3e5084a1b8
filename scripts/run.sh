#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the
# game, for instance: scripts/run.sh -window 1280x800
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
exec ./build/kernel/vindral "$@"
