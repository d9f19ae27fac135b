#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the normal build with
# clang-tidy over the core and the app, the same tests under AddressSanitizer +
# UndefinedBehaviorSanitizer, the app tests under ThreadSanitizer, the Debian
# package's checks, and a short fuzzing run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh

cmake --preset ci
cmake --build --preset ci
ctest --preset ci
# clang-tidy over src/core and src/app with build-ci's compile database.
bash scripts/tidy.sh build-ci

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

# ThreadSanitizer: the build preset builds only the app test targets.
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

# The Debian package (release build, no tests): lintian, desktop entry,
# AppStream metadata, the unpacked programs.
bash scripts/check-package.sh

cmake --preset fuzz
cmake --build --preset fuzz --target fuzz_targets
# Each target starts from its seed corpus (copied, so the run adds nothing to
# the repository); a crash, a sanitizer report or a failed check stops CI with
# the input kept under build-fuzz/artifacts/.
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
mkdir -p build-fuzz/artifacts
for target in android_decode_fuzz ios_decode_fuzz body_decode_fuzz label_config_fuzz; do
  corpus=$(mktemp -d)
  log=build-fuzz/artifacts/$target.log
  cp fuzz/corpus/$target/* "$corpus"/
  echo "fuzzing $target for ${FUZZ_SECONDS}s"
  if ! ./build-fuzz/fuzz/$target -max_total_time="$FUZZ_SECONDS" -max_len=65536 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/artifacts/$target- "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing: $target failed; the input is in build-fuzz/artifacts/ (full output: $log)" >&2
    rm -rf "$corpus"
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$log"
  rm -rf "$corpus"
done
echo "fuzzing: no crash"
