#!/usr/bin/env bash
# Every program's window, rendered offscreen as it stands after its start-up, into
# docs/screenshots/NAME.png. ./dev screenshots builds first (build/, or BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

tool=${BUILD_DIR:-build}/tools/screenshots
[ -x "$tool" ] || { echo "screenshots: no $tool; build first (./dev build)" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen "$tool" docs/screenshots
