#!/usr/bin/env bash
# Builds the fuzz target of the server's request path with clang and runs it.
#   scripts/fuzz.sh SECONDS CORPUS [libFuzzer options...]
# CORPUS is the folder that keeps what the run finds (made when missing); the
# seeds of tests/fuzz/corpus are read beside it and never written. The build
# goes to $VRN_FUZZ_BUILD_DIR (default: ${VRN_BUILD_DIR:-build}/fuzz) with
# $VRN_FUZZ_JOBS jobs (default: all processors). A crash, a sanitizer report
# or a leak ends the run with a non-zero status and leaves the input in the
# build folder's artifacts/. Longer runs on several processors: add -fork=N.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 SECONDS CORPUS [libFuzzer options...]" >&2
  exit 2
fi
seconds=$1
corpus=$2
shift 2
build=${VRN_FUZZ_BUILD_DIR:-${VRN_BUILD_DIR:-$top/build}/fuzz}
jobs=${VRN_FUZZ_JOBS:-$(nproc)}
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

cmake -S "$top/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j "$jobs"

mkdir -p "$corpus" "$build/artifacts"
# The target prepares its demo database in a temporary folder, which a
# crash leaves behind: the folders of a run live in one that goes at its end.
TMPDIR=$(mktemp -d "$build/run.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
# Either sanitizer's report ends the run; libFuzzer looks for leaks after an
# input that left memory allocated. Options given in the environment win.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
"$build/fuzz_requestpath" \
  -max_total_time="$seconds" \
  -max_len=8192 \
  -timeout=60 \
  -dict="$top/tests/fuzz/requestpath.dict" \
  -artifact_prefix="$build/artifacts/" \
  -print_final_stats=1 \
  "$@" \
  "$corpus" "$top/tests/fuzz/corpus/requestpath"
