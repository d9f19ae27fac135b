#!/usr/bin/env bash
# Decoding speed and memory on generated texts (256 MB by default: far beyond
# any processor cache).
#   scripts/bench.sh [BUILD_DIR] [SIZE]
# 1. Whole commands, interleaved: every round (ROUNDS, 10 by default) runs
#    each command once, in turn, on the same file, so that all of them see the
#    same machine; each round starts one command further on. For each: the
#    best, the median and the 90th percentile (nearest rank: the value at rank
#    ceil(0.9 n) of the sorted list) of wall time and of peak resident memory
#    (GNU time), MB/s at the median, the median peak memory divided by the
#    text's size (rss/text, goal <= 1.3 for the command line) and the share of
#    the command line's median throughput a reference reaches.
#      cli          pellomar-cli decode --summary (THREADS: its --threads, when
#                   the build has it)
#      raw-cli      reads the file with the command line's own code (same buffer,
#                   pages and UTF-8 check), then one simdjson DOM parse per entry
#      raw-padded   the same parse after simdjson's padded_string::load
#      jq           jq's filter of the iOS entries of one user (iOS text only)
#    The ratios compare median throughput: raw-cli's cli_% is the share of the
#    raw reference's speed the decoder reaches.
#    PELLOMAR_HUGE_PAGES (advise, none, never, disable) is passed on to the
#    programs if set: a measuring aid for the memory's huge-page policy.
# 2. perf stat of the command line (page faults, instructions, cycles), when
#    perf can count here.
# 3. In memory: Google Benchmark of the decoder beside simdjson's DOM parse
#    (SKIP_MICRO=1 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SIZE=${2:-256M}
ROUNDS=${ROUNDS:-10}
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

THREAD_ARGS=()
if [ -n "${THREADS:-}" ]; then THREAD_ARGS=(--threads "$THREADS"); fi

RESULTS=$(mktemp)
trap 'rm -f "$RESULTS"' EXIT
# One measured run: "name platform seconds peak_kB" appended to RESULTS.
measure() {
  local name=$1 platform=$2
  shift 2
  local timing
  timing=$(mktemp)
  /usr/bin/time -o "$timing" -f "%e %M" "$@" >/dev/null 2>/dev/null
  echo "$name $platform $(tail -1 "$timing")" >>"$RESULTS"
  rm -f "$timing"
}

for p in android ios; do
  f=$DATA/$p-$SIZE.txt
  # One warm-up of each, so every command finds the file in the page cache.
  "$BIN/pellomar-cli" decode --summary --platform $p --user $USER_ID "${THREAD_ARGS[@]}" "$f" >/dev/null
  "$BIN/pellomar-raw-parse" --read cli $p "$f" >/dev/null
  names=(cli raw-cli raw-padded)
  if [ $p = ios ]; then names+=(jq); fi
  for ((round = 1; round <= ROUNDS; round++)); do
    # Each round starts one command further on: on a virtual machine, the
    # command that follows a big free of memory may find its fresh pages slow
    # to clear (up to half a second of system time here), so no command may
    # always take that place.
    for ((k = 0; k < ${#names[@]}; k++)); do
      case ${names[(round + k) % ${#names[@]}]} in
        cli) measure cli $p "$BIN/pellomar-cli" decode --summary --platform $p --user $USER_ID "${THREAD_ARGS[@]}" "$f" ;;
        raw-cli) measure raw-cli $p "$BIN/pellomar-raw-parse" --read cli $p "$f" ;;
        raw-padded) measure raw-padded $p "$BIN/pellomar-raw-parse" --read padded $p "$f" ;;
        jq) measure jq $p jq -c ".[] | select(.clientid==\"quality\" and .userid==\"$USER_ID\")" "$CLEAN" ;;
      esac
    done
  done
done

echo "rounds: $ROUNDS, interleaved, rotating; size: $SIZE; threads: ${THREADS:-default};" \
  "huge pages: ${PELLOMAR_HUGE_PAGES:-default}; load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$RESULTS" "$DATA" "$SIZE" <<'PY'
import math, os, statistics, sys
from collections import defaultdict
runs = defaultdict(list)
for line in open(sys.argv[1]):
    name, platform, secs, kb = line.split()
    runs[(platform, name)].append((float(secs), int(kb)))
def p90(values):
    # Nearest rank: the value at rank ceil(0.9 n) of the sorted list.
    return sorted(values)[math.ceil(0.9 * len(values)) - 1]
print(f"{'platform':<8} {'command':<11} {'best_s':>7} {'median_s':>8} {'p90_s':>7} {'MB/s':>6} "
      f"{'best_MB':>7} {'med_MB':>7} {'p90_MB':>7} {'rss/text':>8} {'cli_%':>6}")
for platform in ("android", "ios"):
    size = os.path.getsize(os.path.join(sys.argv[2], f"{platform}-{sys.argv[3]}.txt"))
    cli = statistics.median(s for s, _ in runs[(platform, "cli")])
    for name in ("cli", "raw-cli", "raw-padded", "jq"):
        r = runs.get((platform, name))
        if not r:
            continue
        secs = [s for s, _ in r]
        mb = [k / 1024 for _, k in r]
        med = statistics.median(secs)
        peak = statistics.median(mb)
        # Share of this reference's throughput that the decoder reaches.
        share = f"{100 * med / cli:6.0f}" if name != "cli" else f"{'':>6}"
        print(f"{platform:<8} {name:<11} {min(secs):7.3f} {med:8.3f} {p90(secs):7.3f} {size / 1048576 / med:6.0f} "
              f"{min(mb):7.0f} {peak:7.0f} {p90(mb):7.0f} {peak * 1048576 / size:8.2f} {share}")
print("rss/text: median peak resident memory / text size (goal <= 1.3 for cli)")
PY

echo
if perf stat -e instructions true >/dev/null 2>&1; then
  for p in android ios; do
    echo "perf stat: pellomar-cli decode --summary --platform $p"
    perf stat -e page-faults,instructions,cycles,task-clock -x, \
      "$BIN/pellomar-cli" decode --summary --platform $p --user $USER_ID "${THREAD_ARGS[@]}" "$DATA/$p-$SIZE.txt" 2>&1 >/dev/null |
      awk -F, '{printf "  %-14s %s\n", $3, $1}'
  done
else
  echo "perf stat: counters not available on this machine"
fi

if [ -z "${SKIP_MICRO:-}" ]; then
  echo
  PELLOMAR_BENCH_ANDROID=$DATA/android-$SIZE.txt PELLOMAR_BENCH_IOS=$DATA/ios-$SIZE.txt PELLOMAR_BENCH_USER=$USER_ID \
    "$BIN/decode_bench" --benchmark_min_time=2
fi
