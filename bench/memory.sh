#!/usr/bin/env bash
# Resident memory of the real game in a real X window (Xvfb, 1024 x 768): the
# shelf once the start is over, then a table of about 5,000 pieces (a sample
# box with a smaller piece size) once it is cut and shown. Prints each figure
# beside its aim and the share of the aim it takes, then where the table's
# memory lies (the largest mappings of /proc/PID/smaps).
# Usage: bench/memory.sh <vindral binary> [pieces]
set -euo pipefail
. "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
want=${2:-5000}
out=$(mktemp -d)
fresh_home memory "$out"

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# Resident kB of each mapping's file (or kind), largest first.
where() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {name = ($6 == "" ? "[anonymous]" : $6)}
       /^Rss:/ {rss[name] += $2}
       END {for (n in rss) if (rss[n] >= 256) printf "%8d kB  %s\n", rss[n], n}' "/proc/$1/smaps" |
    sort -rn | head -"${2:-12}"
}

line() { # name kB aim-MB
  awk -v n="$1" -v kb="$2" -v aim="$3" \
    'BEGIN {printf "%-22s %7.1f MB   aim %4d MB   %5.2f of the aim\n", n, kb / 1024, aim, kb / 1024 / aim}'
}

"$game" -debug 1 &
pid=$!
wait_window || fail "no window"
wait_ready "$home/application.log"
sleep 2
shelf=$(rss_kb "$pid")
echo "--- the shelf: where it lies"
where "$pid" "${WHERE_LINES:-12}"

# A sample box with a larger picture (1000 x 500, made by ImageMagick) cut
# into about $want pieces: the picture chunk and the size fields replaced.
src=$(ls "$home/puzzles"/*.pzl | head -1)
convert -size 1000x500 -seed 7 plasma:fractal -quality 90 "$out/big.jpg"
python3 - "$src" "$out/Memory Bench.pzl" "$want" "$out/big.jpg" <<'EOF'
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
want, jpeg = int(sys.argv[3]), open(sys.argv[4], 'rb').read()
w, h = 1000, 500
s = max(10, int(math.sqrt(w * h / want)))
fields = {1: s, 4: w, 5: h, 6: (w // s) * (h // s)}
out, at = bytearray(data[:24]), 24
while at + 8 <= len(data):
    tag, size = struct.unpack_from('<ii', data, at)
    body = data[at + 8:at + 8 + size]
    if size == 4 and tag in fields:
        body = struct.pack('<i', fields[tag])
    if tag == 20:
        body = jpeg
    out += struct.pack('<ii', tag, len(body)) + body
    at += 8 + size
open(sys.argv[2], 'wb').write(out)
print("a box of %dx%d at piece size %d: %d pieces" % (w, h, s, fields[6]))
EOF
hand_over "$game" "$out/Memory Bench.pzl"
sleep 1
sleep 1
xdotool key Return
for _ in $(seq 1 20); do
  grep -q "playroom" "$home/application.log" && break
  sleep 0.5
done
sleep 8
table=$(rss_kb "$pid")
echo "--- the table: where it lies"
where "$pid" "${WHERE_LINES:-12}"
echo "--- resident memory"
line "shelf" "$shelf" 80
line "table of $want pieces" "$table" 200
xdotool key Escape
sleep 2
close_game "$pid" "$home/application.log"
