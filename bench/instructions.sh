#!/usr/bin/env bash
# Counts the instructions per corpus step of every contender with callgrind,
# which gives the same count on every run whatever else the machine does.
# Usage: bench/instructions.sh QJT_PROFILE OUT [steps]
# Writes OUT: one line per contender, "name instructions-per-step". The
# contenders run in parallel, JOBS at a time (default 4).
set -euo pipefail
profile=$1
out=$2
steps=${3:-20000}
jobs=${JOBS:-4}
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is missing" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sides=(draw encode encode-order-checked encode-msgpack encode-protobuf decode decode-readonly
       decode-filtered decode-table-filtered decode-report decode-clean-only decode-msgpack decode-protobuf)
count() {  # count SIDE: "SIDE instructions-per-step" into the scratch folder
  local side=$1
  valgrind --tool=callgrind --collect-atstart=no "--toggle-collect=*CountedRun*" \
    --callgrind-out-file="$scratch/$side.cg" "$profile" "$side" 1 "$steps" >"$scratch/$side.log" 2>&1
  local total
  total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$scratch/$side.cg")
  local n
  n=$(sed -n 's/^steps \([0-9]*\)$/\1/p' "$scratch/$side.log")
  [ -n "$total" ] && [ -n "$n" ] || { echo "instructions.sh: no count for $side" >&2; cat "$scratch/$side.log" >&2; exit 1; }
  awk -v s="$side" -v t="$total" -v n="$n" 'BEGIN { printf "%s %.1f\n", s, t / n }' >"$scratch/$side.count"
}
running=0
for side in "${sides[@]}"; do
  count "$side" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
for side in "${sides[@]}"; do
  [ -f "$scratch/$side.count" ] || { echo "instructions.sh: $side was not counted" >&2; exit 1; }
  cat "$scratch/$side.count"
done >"$out"
cat "$out"
