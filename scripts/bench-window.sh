#!/usr/bin/env bash
# The whole request in the window, end to end, on a generated day of both
# platforms (SIZE each, 256M by default) served gzip-compressed by the sample
# service over loopback. Runs pellomar-window-e2e ROUNDS times (3 by default)
# and prints each run's JSON line: firstListMs (the first session list shows),
# bothAppliedMs (both platforms' results are in the stores), doneMs (both
# applied and the list shown), and the UI thread's longest and 99th-percentile
# lateness of a 10 ms timer (maxLateMs, p99LateMs).
#   scripts/bench-window.sh [BUILD_DIR] [SIZE]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SIZE=${2:-256M}
ROUNDS=${ROUNDS:-3}
USER_ID=20231234
DAY=20240315
BUNDLE=bench-data/window-$SIZE
DIR=$BUNDLE/$USER_ID/$DAY
mkdir -p "$DIR"
export TZ=Asia/Shanghai
for p in ios android; do
  f=$DIR/data${p}_${USER_ID}_${DAY}_$p.txt
  if [ ! -f "$f.gz" ]; then
    "$BUILD/bin/pellomar-sample-gen" --platform $p --seed 7 --size "$SIZE" --user $USER_ID --date $DAY -q -o "$f"
    gzip -1 -f "$f"
  fi
done
for ((round = 1; round <= ROUNDS; round++)); do
  "$BUILD/bin/pellomar-window-e2e" "$BUNDLE" $USER_ID $DAY
done
