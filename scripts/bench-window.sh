#!/usr/bin/env bash
# The whole request in the window, end to end, on a generated day of both
# platforms (SIZE each, 256M by default) served gzip-compressed by the sample
# service over loopback.
#   scripts/bench-window.sh [BUILD_DIR] [SIZE]
# The sample service runs as a process of its own (pellomar-sample-service on
# a free 127.0.0.1 port, stopped at the end, also on failure), so neither its
# work nor its memory counts as the window's. pellomar-window-e2e runs ROUNDS
# times (10 by default); each run's JSON line is printed: firstListMs (the
# first session list shows), bothAppliedMs (both platforms' results are in the
# stores), doneMs (both applied and the list shown), the UI thread's longest
# and 99th-percentile lateness of a 10 ms timer (maxLateMs, p99LateMs), the two
# inflated texts' sizes and the window process's peak resident memory at the
# end (vmHwmKB, VmHWM of /proc/self/status) and the window process's CPU time
# (userS, sysS; a slow first touch of fresh memory shows in sysS). Then, over
# the rounds, the best, the median and the 90th percentile (nearest rank: the
# value at rank ceil(0.9 n) of the sorted list) of doneMs, firstListMs,
# maxLateMs, p99LateMs, userS, sysS and of the peak memory divided by the sum
# of the two texts (goal <= 1.3).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SIZE=${2:-256M}
ROUNDS=${ROUNDS:-10}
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

WORK=$(mktemp -d)
SERVICE_PID=
cleanup() {
  if [ -n "$SERVICE_PID" ]; then
    kill "$SERVICE_PID" 2>/dev/null || true
    wait "$SERVICE_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$BUILD/bin/pellomar-sample-service" --port 0 --samples "$BUNDLE" --files gzip >"$WORK/port" 2>"$WORK/service.err" &
SERVICE_PID=$!
# The port is the service's first line; then it must answer a list request.
PORT=
for ((i = 0; i < 100; i++)); do
  PORT=$(head -1 "$WORK/port" 2>/dev/null || true)
  if [ -n "$PORT" ] && curl -sf -o /dev/null "http://127.0.0.1:$PORT/api/v1/log_file_list?student_id=$USER_ID&timestamp=0"; then
    break
  fi
  if ! kill -0 "$SERVICE_PID" 2>/dev/null; then
    echo "the sample service ended: $(cat "$WORK/service.err")" >&2
    exit 1
  fi
  PORT=
  sleep 0.1
done
if [ -z "$PORT" ]; then
  echo "the sample service does not answer" >&2
  exit 1
fi

echo "rounds: $ROUNDS; size: $SIZE each; service: 127.0.0.1:$PORT (pid $SERVICE_PID)"
for ((round = 1; round <= ROUNDS; round++)); do
  "$BUILD/bin/pellomar-window-e2e" "http://127.0.0.1:$PORT" $USER_ID $DAY | tee -a "$WORK/runs"
done

python3 - "$WORK/runs" <<'PY'
import json, math, sys
runs = [json.loads(line) for line in open(sys.argv[1]) if line.startswith("{")]
def p90(values):
    return sorted(values)[math.ceil(0.9 * len(values)) - 1]
def median(values):
    s = sorted(values)
    n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2
figures = [(name, [r[name] for r in runs]) for name in ("doneMs", "firstListMs", "maxLateMs", "p99LateMs", "userS", "sysS")]
figures.append(("vmHwm/texts", [r["vmHwmKB"] * 1024 / (r["iosTextBytes"] + r["androidTextBytes"]) for r in runs
                                 if r["iosTextBytes"] + r["androidTextBytes"] > 0]))
print(f"{'figure':<12} {'best':>9} {'median':>9} {'p90':>9}")
for name, values in figures:
    if not values:
        print(f"{name:<12} {'-':>9} {'-':>9} {'-':>9}")
        continue
    fmt = "{:9.2f}" if name in ("vmHwm/texts", "userS", "sysS") else "{:9.0f}"
    print(f"{name:<12} " + " ".join(fmt.format(v) for v in (min(values), median(values), p90(values))))
texts = [r["iosTextBytes"] + r["androidTextBytes"] for r in runs]
if texts:
    print(f"texts: {max(texts) / 1048576:.0f} MiB; peak memory median {median([r['vmHwmKB'] for r in runs]) / 1024:.0f} MiB"
          " (goal: vmHwm/texts <= 1.3)")
PY
