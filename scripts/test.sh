#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the normal build, the
# same tests under AddressSanitizer + UndefinedBehaviorSanitizer, the Debian
# package's checks, and a short fuzzing run of both decoders.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh

cmake --preset ci
cmake --build --preset ci
ctest --preset ci

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

# The Debian package (release build, no tests): lintian, desktop entry,
# AppStream metadata, the unpacked programs.
bash scripts/check-package.sh

cmake --preset fuzz
cmake --build --preset fuzz --target android_decode_fuzz ios_decode_fuzz
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
for target in android ios; do
  corpus=$(mktemp -d)
  cp fuzz/corpus/$target/* "$corpus"/
  echo "fuzzing the $target decoder for ${FUZZ_SECONDS}s"
  ./build-fuzz/fuzz/${target}_decode_fuzz -max_total_time="$FUZZ_SECONDS" -max_len=65536 -print_final_stats=1 \
    "$corpus" 2>&1 | tail -n 12
  rm -rf "$corpus"
done
echo "fuzzing: no crash"
