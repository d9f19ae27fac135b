#!/usr/bin/env bash
# Static analysis: clang-tidy (checks in .clang-tidy) over the .cpp files of
# src/core and src/app, with the compile database of a configured build
# (default build-ci; scripts/test.sh configures and builds it first). Fails on
# any warning or error located in src/core or src/app, headers included.
# Diagnostics located inside Qt, Boost or standard headers do not count; they
# are listed, with the place in our code they were reached from.
#
#   bash scripts/tidy.sh [BUILD_DIR]      TIDY_JOBS=2 by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ci}
jobs=${TIDY_JOBS:-2}

if [ ! -f "$build/compile_commands.json" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  echo "tidy: $build/compile_commands.json is missing; configure first (cmake --preset ci)" >&2
  exit 1
fi
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$runner" ] || [ -z "$tidy" ]; then
  echo "tidy: clang-tidy and run-clang-tidy are needed (Debian package clang-tidy)" >&2
  exit 1
fi

# Paths as the compile database has them: from the source directory the
# build was configured with.
root=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
ours="^$root/src/(core|app)/"
files=$(jq -r '.[].file' "$build/compile_commands.json" | grep -cE "$ours.*\.cpp\$" || true)
if [ "$files" -eq 0 ]; then
  echo "tidy: $build/compile_commands.json has no file of $root/src/core or $root/src/app" >&2
  exit 1
fi
echo "tidy: clang-tidy over $files files of src/core and src/app ($jobs jobs)"
log=$(mktemp)
status=0
# The file argument selects the database's entries by path: the project's own
# sources only, so the moc output and the embedded label files (generated
# into the build directory) are left out.
"$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet \
  -header-filter="$ours" "$ours.*\\.cpp\$" >"$log" 2>&1 || status=$?

# One report per diagnostic (a header's findings come once per file that
# includes it) with its source lines and notes, colours stripped; the count of
# those in our tree on stdout.
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
report=$(mktemp)
trap 'rm -f "$log" "$report"' EXIT
count=$(awk -v src="$root/src/" -v report="$report" '
  function fileOf(line) { sub(/:[0-9]+:[0-9]+: .*/, "", line); return line }
  function placeOf(line) { sub(/: (warning|error|note): .*/, "", line); return line }
  function ours(line) { f = fileOf(line); return index(f, src "core/") == 1 || index(f, src "app/") == 1 }
  # A diagnostic outside our tree is listed once per place in our tree that
  # led to it (the last note there).
  function flush() {
    if (outside != "" && from != "") {
      msg = "not counted (outside src/core and src/app): " outside " (reached from " from ")"
      if (!seen[msg]++) print msg > report
    }
    outside = ""; from = ""
  }
  /^[^ ]+:[0-9]+:[0-9]+: (warning|error): / {
    flush(); show = 0
    if (!ours($0)) outside = $0
    else if (!seen[$0]++) { show = 1; n++; print > report }
    next
  }
  /^[^ ]+:[0-9]+:[0-9]+: note: / {
    if (show) print > report
    if (outside != "" && ours($0)) from = placeOf($0)
    next
  }
  /^[0-9]+ (warning|error)s? generated\.$/ || /^Suppressed [0-9]+ warnings/ || /clang-tidy(-[0-9]+)? / { flush(); show = 0; next }
  { if (show) print > report }
  END { flush(); print n + 0 }
' "$log")
cat "$report"

if [ "$status" -ne 0 ] && [ "$count" -eq 0 ]; then
  # clang-tidy itself failed (a file that does not compile, a bad option)
  # without a diagnostic in our tree: show everything.
  cat "$log" >&2
  echo "tidy: clang-tidy failed (exit $status)" >&2
  exit 1
fi
if [ "$count" -ne 0 ]; then
  echo "tidy: $count diagnostic(s) in src/core and src/app" >&2
  exit 1
fi
echo "tidy: no warnings in src/core and src/app"
