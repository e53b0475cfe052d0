#!/usr/bin/env bash
# Install what the tests need (Debian, as root), build build-test/ with
# AddressSanitizer and UndefinedBehaviorSanitizer, and run every test.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
ensure_packages g++ cmake make pkg-config libncurses-dev libgtest-dev googletest libvterm-dev
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DNORVIK_SANITIZE=ON -DNORVIK_WERROR=ON
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)" "$@"
