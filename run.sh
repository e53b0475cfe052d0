#!/usr/bin/env bash
# Install what the build needs (Debian, as root), build a release binary
# into build/, and start the editor with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
ensure_packages g++ cmake make pkg-config libncurses-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DNORVIK_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
exec ./build/norvik "$@"
