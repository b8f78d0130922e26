#!/usr/bin/env bash
# Installs qjt into a scratch prefix, then checks what a user of the installed
# package sees: find_package(qjt) with qjt::qjt and qjt::json, pkg-config for
# both, the exported symbols of the shared libraries (exported classes only,
# no internals), and the Python module in the prefix's package folder.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$work/build" -DQJT_BUILD_TESTS=OFF -DQJT_BUILD_EXAMPLES=OFF -DQJT_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX="$work/prefix" >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null

cmake -S tests/install_consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH="$work/prefix/lib" "$work/consumer/consumer"
[ -x "$work/consumer/json_consumer" ] || { echo "the package has no qjt::json"; exit 1; }
LD_LIBRARY_PATH="$work/prefix/lib" "$work/consumer/json_consumer"

libdir=$(find "$work/prefix" -name 'libqjt.so' -printf '%h\n' | head -1)
PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs qjt >/dev/null
PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs qjt-json >/dev/null

lib=$(readlink -f "$libdir/libqjt.so")
readelf -d "$lib" | grep -q 'SONAME.*libqjt\.so\.1' || { echo "libqjt.so has no versioned SONAME"; exit 1; }
symbols=$(nm -D --defined-only -C "$lib")
for exported in QJT_String:: QJT_Point::Rotate QJT_Geometry:: QJT_Polyline:: cQJT_BufferEncoder:: \
    cQJT_BufferDecoder:: QJT_Filter:: QJT_InputInterfaceList:: QJT_Debug:: QJT_FilterData::; do
  grep -q "$exported" <<<"$symbols" || { echo "missing export: $exported"; exit 1; }
done
if grep -E 'qjt::|QJT_BufferOutput|QJT_OutputDump|QJT_InputDump|QJT_DumpWriter|QJT_ArcVertex|QJT_Tmp|cMsgOutBase|cBase64' \
    <<<"$symbols"; then
  echo "internal symbols are exported"
  exit 1
fi
module=$(find "$work/prefix" -name 'qjt.cpython-*.so' | head -1)
[ -n "$module" ] || { echo "the Python module is not installed"; exit 1; }
[ -f "$(dirname "$module")/qjt.pyi" ] || { echo "the Python module's stub is not installed"; exit 1; }
PYTHONPATH="$(dirname "$module")" /usr/bin/python3 -c \
  'import qjt; m = qjt.encode([{"call": "EndTransaction"}], plain=True); assert m == [b"}"], m'
json=$(readlink -f "$libdir/libqjt-json.so")
json_symbols=$(nm -D --defined-only -C "$json")
grep -q QJT_JsonStreamReader:: <<<"$json_symbols" || { echo "missing export: QJT_JsonStreamReader"; exit 1; }
if grep -E 'qjt::|nlohmann' <<<"$json_symbols"; then
  echo "internal symbols of the JSON component are exported"
  exit 1
fi
echo "install check passed"
