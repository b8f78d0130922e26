#!/usr/bin/env bash
# The qjt tool on the example's files: encode a small stream into a framed
# capture, show its first bytes (the frame's header, then the scrambled
# message) and its plain text, decode it with the example's dictionary as a
# trace and as JSON Lines, and verify it and a damaged copy; then check a
# newer version of the dictionary against the old one and the capture.
# Usage: tool_demo.sh QJT [DIR]
set -euo pipefail
qjt=$1
here=$(cd "$(dirname "$0")" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"

echo "== qjt encode examples/stream.jsonl -o stream.msg"
"$qjt" encode "$here/stream.jsonl" -o "$work/stream.msg"
echo "== the first 48 bytes: the frame's header (magic, version, flags, length, sequence), the message"
head -c 48 "$work/stream.msg" | od -An -tx1
echo "== qjt unscramble stream.msg (its plain text)"
"$qjt" unscramble "$work/stream.msg" | tr '\0' '\n'
echo "== qjt decode stream.msg --dictionary examples/dictionary.json --format trace"
"$qjt" decode "$work/stream.msg" --dictionary "$here/dictionary.json" --format trace
echo "== qjt decode stream.msg --dictionary examples/dictionary.json (JSON Lines)"
"$qjt" decode "$work/stream.msg" --dictionary "$here/dictionary.json"
echo "== qjt decode stream.msg ... --objects: one record per object; find the Cable called Main feed"
"$qjt" decode "$work/stream.msg" --dictionary "$here/dictionary.json" --objects |
  jq -c 'select(.type == "Cable" and .attributes.label == "Main feed") | {uid, attributes}'
echo "== qjt inspect stream.msg: the raw records, each at its byte offset"
"$qjt" inspect "$work/stream.msg" -o "$work/stream.records"
head -n 12 "$work/stream.records"
echo "== a capture: stream.msg and the same transaction as sequence 1, appended"
"$qjt" encode "$here/stream.jsonl" --first-sequence 1 -o "$work/more.msg"
cat "$work/stream.msg" "$work/more.msg" >"$work/capture.msg"
echo "== qjt verify capture.msg"
"$qjt" verify "$work/capture.msg"
echo "== a copy with one byte of the first message changed, and one cut in the second"
cp "$work/capture.msg" "$work/damaged.msg"
printf '\x01' | dd of="$work/damaged.msg" bs=1 seek=40 conv=notrunc status=none
head -c 300 "$work/capture.msg" >"$work/cut.msg"
echo "== qjt verify damaged.msg cut.msg (status 1)"
if "$qjt" verify "$work/damaged.msg" "$work/cut.msg"; then exit 1; fi
echo "== qjt decode damaged.msg: the damaged frame is reported and skipped, the next one decoded (status 1)"
"$qjt" decode "$work/damaged.msg" --dictionary "$here/dictionary.json" | tail -n 2 || true
echo "== qjt render stream.msg --dictionary examples/dictionary.json -o stream.svg"
"$qjt" render "$work/stream.msg" --dictionary "$here/dictionary.json" -o "$work/stream.svg"
echo "wrote $work/stream.svg ($(wc -c <"$work/stream.svg") bytes); its geometry as WKT:"
"$qjt" decode "$work/stream.msg" --dictionary "$here/dictionary.json" --geometry wkt
echo "== qjt check-geometry stream.msg"
"$qjt" check-geometry "$work/stream.msg" --dictionary "$here/dictionary.json"
echo "== a newer dictionary with 'extra' inserted after 'label': qjt dictionary --compare (status 1)"
sed 's/{"name": "label", "type": "string"},/{"name": "label", "type": "string"}, {"name": "extra", "type": "double"},/' \
  "$here/dictionary.json" >"$work/inserted.json"
if "$qjt" dictionary --compare "$here/dictionary.json" "$work/inserted.json"; then exit 1; fi
"$qjt" dictionary --fingerprint "$here/dictionary.json"
echo "== qjt census capture.msg: nothing lost under its own dictionary, the shift under the newer one (status 1)"
"$qjt" census "$work/capture.msg" --dictionary "$here/dictionary.json"
if "$qjt" census "$work/capture.msg" --dictionary "$work/inserted.json" | grep -v '^ '; then :; fi
