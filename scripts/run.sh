#!/usr/bin/env bash
# The whole road from a typed user ID to results, with no outside server: starts
# the sample log-list service on its default port, then the window with the
# first sample user and day typed in: press "开始解析". Without a display (DISPLAY and WAYLAND_DISPLAY
# unset) or with HEADLESS=1 it runs the window's request flow headless instead
# and prints the summary of the six stores. The service stops with the script.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
PORT=${PORT:-18640}
export TZ=${TZ:-Asia/Shanghai}
USER_ID=20231234
DAY=20240315

out=$(mktemp)
err=$(mktemp)
"$BUILD"/bin/pellomar-sample-service --port "$PORT" --samples "$BUILD"/samples >"$out" 2>"$err" &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; rm -f "$out" "$err"' EXIT
# The service prints its port once it listens.
for _ in $(seq 1 100); do
  [ -s "$out" ] && break
  kill -0 "$service" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$out" ]; then
  echo "run.sh: the sample service did not start:" >&2
  cat "$err" >&2
  exit 1
fi

# On macOS the window is the app bundle (BUILD=build-macos) and a display is always there.
window="$BUILD"/bin/pellomar
display=${DISPLAY:-}${WAYLAND_DISPLAY:-}
if [ "$(uname -s)" = Darwin ]; then
  window="$BUILD"/bin/pellomar.app/Contents/MacOS/pellomar
  display=macos
fi
if [ "${HEADLESS:-0}" != 1 ] && [ -n "$display" ]; then
  echo "== pellomar --user $USER_ID --date $DAY (service http://127.0.0.1:$PORT)"
  "$window" --user "$USER_ID" --date "$DAY" --service "http://127.0.0.1:$PORT"
  exit 0
fi

echo "== pellomar-cli fetch --summary --user $USER_ID --date $DAY (service http://127.0.0.1:$PORT)"
"$BUILD"/bin/pellomar-cli fetch --summary --user "$USER_ID" --date "$DAY" --service "http://127.0.0.1:$PORT"
