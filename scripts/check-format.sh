#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says.
# Fix with: git ls-files '*.cpp' '*.h' '*.hpp' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' '*.hpp')
if ! clang-format --dry-run --Werror $files; then
  echo "check-format: run  git ls-files '*.cpp' '*.h' '*.hpp' | xargs clang-format -i" >&2
  exit 1
fi
echo "check-format: $(echo "$files" | wc -l) files formatted as .clang-format says"
