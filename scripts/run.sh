#!/usr/bin/env bash
# Decodes the bundled sample logs of the first sample user and day with the
# command-line tool and prints the summary per platform.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
export TZ=${TZ:-Asia/Shanghai}
USER_ID=20231234
DAY=20240315
for platform in ios android; do
  file=$(ls "$BUILD"/samples/$USER_ID/$DAY/data${platform}_*_${platform}.txt.gz | head -n 1)
  echo "== $platform: $file"
  "$BUILD"/bin/pellomar-cli decode --summary --platform $platform --user $USER_ID "$file"
done
