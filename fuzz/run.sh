#!/usr/bin/env bash
# Builds a fuzz target with clang++ and runs it for a bounded time (first
# argument, in seconds; default 60) on its committed seed corpus and kept
# findings (inputs that once broke a check, kept so that the test suite
# replays them). The second argument picks the target: decode (the default;
# fuzz/corpus, fuzz/findings), json (fuzz/json/corpus, fuzz/json/findings) or
# frame (fuzz/frame/corpus, and the decoder's seeds as messages to frame).
# Exits non-zero on any crash, leak, sanitizer report or timeout.
# Usage: fuzz/run.sh [seconds] [decode|json|frame]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
BUILD=${QJT_FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
case "${2:-decode}" in
  decode) TARGET=qjt_fuzz_decode SEEDS=(fuzz/corpus fuzz/findings) DICT=fuzz/decode.dict ;;
  json) TARGET=qjt_fuzz_json SEEDS=(fuzz/json/corpus fuzz/json/findings) DICT=fuzz/json.dict ;;
  frame) TARGET=qjt_fuzz_frame SEEDS=(fuzz/frame/corpus fuzz/corpus) DICT=fuzz/frame.dict ;;
  *) echo "fuzz/run.sh: no fuzz target \"$2\" (decode, json or frame)" >&2; exit 2 ;;
esac

if ! log=$(cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQJT_BUILD_FUZZ=ON -DQJT_BUILD_TESTS=OFF -DQJT_BUILD_EXAMPLES=OFF -DQJT_WERROR=ON 2>&1); then
  printf '%s\n' "$log" >&2
  echo "fuzz/run.sh: configuring $BUILD failed" >&2
  exit 1
fi
cmake --build "$BUILD" -j "$JOBS" --target "$TARGET"

# New inputs go to a scratch directory; the committed seeds stay as they are.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus" "$WORK/artifacts"
set +e
# The fuzzer's progress lines go to a log; its summary (or its report) is shown.
"$BUILD/fuzz/$TARGET" "$WORK/corpus" "${SEEDS[@]}" \
  -dict="$DICT" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$WORK/artifacts/" >"$WORK/fuzz.log" 2>&1
status=$?
if [ $status -eq 0 ]; then tail -n 12 "$WORK/fuzz.log"; else tail -n 80 "$WORK/fuzz.log"; fi
set -e
if [ -n "$(ls -A "$WORK/artifacts")" ]; then
  mkdir -p "$BUILD/findings" && cp "$WORK/artifacts"/* "$BUILD/findings/"
  echo "fuzz: findings kept in $BUILD/findings/; once mended, add them to fuzz/findings/" >&2
  exit 1
fi
exit $status
