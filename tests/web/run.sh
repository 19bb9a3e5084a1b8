#!/usr/bin/env bash
# Makes a web present of every sample box with the game's command line and
# drives the pages in headless chromium (tests/web/present.test.js).
# usage: run.sh VINDRAL SAMPLES_DIR SHOTS_DIR
set -euo pipefail
vindral=$1
samples=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)

chromium=${CHROMIUM:-$(command -v chromium || true)}
if [ -z "$chromium" ]; then
  echo "SKIP: chromium is not installed (scripts/setup.sh installs it)"
  exit 77
fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "FAIL: puppeteer-core is missing in $here (scripts/setup.sh runs npm there)"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/pages" "$shots"
shopt -s nullglob
made=0
for box in "$samples"/*.pzl; do
  name=$(basename "$box" .pzl)
  VINDRAL_HOME="$work/home" "$vindral" --make-present "$box" "$work/pages/$name.html" --web \
    --link https://example.org/more --message "Well done, the whole picture is yours." >/dev/null
  made=$((made + 1))
done
if [ "$made" -eq 0 ]; then
  echo "FAIL: no sample boxes in $samples"
  exit 1
fi
# A page is never made from a box that is not there.
if VINDRAL_HOME="$work/home" "$vindral" --make-present "$work/none.pzl" "$work/none.html" --web 2>/dev/null; then
  echo "FAIL: a page was made from a missing box"
  exit 1
fi
[ ! -e "$work/none.html" ] || { echo "FAIL: a page was left behind"; exit 1; }

export CHROMIUM="$chromium" VINDRAL_WEB_PAGES="$work/pages" VINDRAL_WEB_SHOTS="$shots"
cd "$here"
node --test --test-concurrency=1 present.test.js
