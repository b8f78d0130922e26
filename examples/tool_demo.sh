#!/usr/bin/env bash
# The qjt tool on the example's files: encode a small stream, show the first
# bytes of the message and its plain text, and decode it with the example's
# dictionary as a trace and as JSON Lines. Usage: tool_demo.sh QJT [DIR]
set -euo pipefail
qjt=$1
here=$(cd "$(dirname "$0")" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"

echo "== qjt encode examples/stream.jsonl -o stream.msg"
"$qjt" encode "$here/stream.jsonl" -o "$work/stream.msg"
echo "== the first 48 bytes of the scrambled message"
head -c 48 "$work/stream.msg" | od -An -tx1
echo "== qjt unscramble stream.msg (its plain text)"
"$qjt" unscramble "$work/stream.msg" | tr '\0' '\n'
echo "== qjt decode stream.msg --dictionary examples/dictionary.json --format trace"
"$qjt" decode "$work/stream.msg" --dictionary "$here/dictionary.json" --format trace
echo "== qjt decode stream.msg --dictionary examples/dictionary.json (JSON Lines)"
"$qjt" decode "$work/stream.msg" --dictionary "$here/dictionary.json"
