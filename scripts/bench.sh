#!/usr/bin/env bash
# Decoding speed and memory on generated 256 MB texts.
#   scripts/bench.sh [BUILD_DIR] [SIZE]
# 1. Whole command: pellomar-cli decode --summary, beside the raw simdjson
#    parse of the same file and jq's filter of the iOS text; best of several
#    runs (hyperfine), peak memory from /usr/bin/time.
# 2. In memory: Google Benchmark of the decoder beside simdjson's DOM parse.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SIZE=${2:-256M}
USER_ID=20231234
DATA=bench-data
BIN=$BUILD/bin
mkdir -p "$DATA"
export TZ=Asia/Shanghai

for p in android ios; do
  f=$DATA/$p-$SIZE.txt
  [ -f "$f" ] || "$BIN/pellomar-sample-gen" --platform $p --seed 7 --size "$SIZE" --user $USER_ID --date 20240315 -q -o "$f"
done

# jq stops at the first line that is not JSON, and the generated texts carry a
# few on purpose; jq gets a copy without them.
CLEAN=$DATA/ios-$SIZE.jq.txt
if [ ! -f "$CLEAN" ]; then
  python3 - "$DATA/ios-$SIZE.txt" "$CLEAN" <<'PY'
import json, sys
with open(sys.argv[1], "rb") as src, open(sys.argv[2], "wb") as dst:
    for line in src:
        try:
            if isinstance(json.loads(line), list):
                dst.write(line)
        except ValueError:
            pass
PY
fi

best() {  # best wall time in seconds of a command, from hyperfine's JSON
  local json; json=$(mktemp)
  hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$json" --style none "$@" >/dev/null
  python3 -c "import json,sys; print(min(json.load(open(sys.argv[1]))['results'][0]['times']))" "$json"
  rm -f "$json"
}
peak() {  # peak resident memory in MB
  /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1/1024}'
}

printf '%-8s %10s %10s %10s %10s %10s %10s %10s\n' platform MB decode_s raw_s jq_s "x_jq" "%_raw" peak_MB
for p in android ios; do
  f=$DATA/$p-$SIZE.txt
  mb=$(python3 -c "import os,sys; print(round(os.path.getsize(sys.argv[1])/1048576))" "$f")
  d=$(best "$BIN/pellomar-cli decode --summary --platform $p --user $USER_ID $f")
  r=$(best "$BIN/pellomar-raw-parse $p $f")
  # The Android text is not JSON, so the engineer's jq line applies to the iOS
  # text only; its time is the reference for both platforms (same size).
  if [ -z "${JQ_TIME:-}" ]; then
    JQ_TIME=$(RUNS=2 best "jq -c '.[] | select(.clientid==\"quality\" and .userid==\"$USER_ID\")' $CLEAN")
  fi
  j=$JQ_TIME
  m=$(peak "$BIN/pellomar-cli" decode --summary --platform $p --user $USER_ID "$f")
  python3 - "$p" "$mb" "$d" "$r" "$j" "$m" <<'PY'
import sys
p, mb, d, r, j, m = sys.argv[1], float(sys.argv[2]), *map(float, sys.argv[3:])
print(f"{p:<8} {mb:10.0f} {d:10.3f} {r:10.3f} {j:10.3f} {j/d:10.1f} {100*r/d:10.0f} {m:10.0f}")
PY
done

echo
PELLOMAR_BENCH_ANDROID=$DATA/android-$SIZE.txt PELLOMAR_BENCH_IOS=$DATA/ios-$SIZE.txt PELLOMAR_BENCH_USER=$USER_ID \
  "$BIN/decode_bench" --benchmark_min_time=2
