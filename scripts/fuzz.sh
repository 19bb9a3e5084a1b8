#!/usr/bin/env bash
# Fuzzes the game's file readers with libFuzzer in a clang build directory of
# its own (build-fuzz), installing clang and its fuzzing runtime when missing.
#
#   scripts/fuzz.sh                      every target, VINDRAL_FUZZ_SECONDS (60) each
#   scripts/fuzz.sh TARGET [SECONDS]     one target (pack, img, shadow, ini, lang,
#                                        curve, box, preview, save, cutcache, gallery,
#                                        present, bmp, jpeg, tiff) for SECONDS (default 60)
#   scripts/fuzz.sh --campaign SECONDS [TARGET...]
#                                        a long campaign: every target (or those
#                                        named) for SECONDS each, one per core at
#                                        the lowest priority (VINDRAL_FUZZ_WORKERS
#                                        at once instead), each result line
#                                        added to BUILD_DIR/fuzz/campaign.txt
#
# BUILD_DIR in the environment picks another directory (HOST_BUILD_DIR the gcc
# build that makes the data pack, BUILD_DIR/host by default). The corpus each target
# grows stays in BUILD_DIR/fuzz/corpus, findings in BUILD_DIR/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

packages=(clang libclang-rt-14-dev libfuzzer-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "fuzz: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${BUILD_DIR:-build-fuzz}
host=${HOST_BUILD_DIR:-$build/host}
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The data pack and the pack tool come from a plain gcc build (an existing
# one is used as it is configured).
if [ ! -f "$host/CMakeCache.txt" ]; then
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDRAL_TESTS=OFF -DVINDRAL_BENCH=OFF >/dev/null
fi
cmake --build "$host" -j "$jobs" --target vindral_data_pack mkpack present_loader
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDRAL_FUZZ=ON \
  -DVINDRAL_TESTS=OFF -DVINDRAL_BENCH=OFF -DVINDRAL_FUZZ_HOST_BUILD="$(cd "$host" && pwd)" >/dev/null
if [ $# -eq 0 ]; then
  cmake --build "$build" -j "$jobs" --target fuzz
elif [ "$1" = --campaign ]; then
  seconds=${2:?usage: fuzz.sh --campaign SECONDS [TARGET...]}
  shift 2
  targets=("$@")
  if [ ${#targets[@]} -eq 0 ]; then
    read -r -a targets <<<"$(tr ';' ' ' <"$build/fuzz/targets.txt")"
  fi
  exes=()
  for t in "${targets[@]}"; do exes+=("fuzz_$t"); done
  cmake --build "$build" -j "$jobs" --target "${exes[@]}" "fuzz/seeds/made"
  # Niced beside other work, an input can wait seconds for the processor: a
  # hang is a minute here, and slower inputs are kept as slow units to time alone.
  export VINDRAL_FUZZ_TIMEOUT=${VINDRAL_FUZZ_TIMEOUT:-60}
  queue=$(mktemp)
  printf '%s\n' "${targets[@]}" >"$queue"
  worker() {
    local t
    while true; do
      t=$(flock "$queue" sh -c 'head -n 1 "$0"; sed -i 1d "$0"' "$queue")
      [ -n "$t" ] || return 0
      echo "$(date '+%F %H:%M') $t: started"
      # A finding is in the line and the log; the campaign goes on with the next target.
      nice -n 19 fuzz/run.sh "$build" "$seconds" "$t" | sed "s/^/$(date '+%F') /" | tee -a "$build/fuzz/campaign.txt" || true
    done
  }
  # VINDRAL_FUZZ_WORKERS runs more targets at once than there are cores.
  for _ in $(seq 1 "${VINDRAL_FUZZ_WORKERS:-$jobs}"); do worker & done
  wait
  rm -f "$queue"
else
  target=$1
  seconds=${2:-60}
  cmake --build "$build" -j "$jobs" --target "fuzz_$target" "fuzz/seeds/made"
  fuzz/run.sh "$build" "$seconds" "$target"
fi
