#!/usr/bin/env bash
# Installs qjt into a scratch prefix, then checks what a user of the installed
# package sees: find_package(qjt) with qjt::qjt, qjt::json and qjt::view,
# pkg-config for each, the exported symbols of the shared libraries (exported classes only,
# no internals), bin/qjt with its manual page and bash completion, and the Python module in the prefix's package folder. The
# outside projects set no language level and find libqjt.so.1 at run time
# through their run path alone; every installed header compiles on its own,
# through -I, without a warning under -Wall -Wextra -Wpedantic -Wshadow. A
# project embedding qjt with add_subdirectory keeps its own build type and
# gets no tests, examples or install rules of qjt's.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a step quietly; when it fails, shows what it printed.
quiet() {
  local log
  if ! log=$("$@" 2>&1); then
    printf '%s\n' "$log" >&2
    echo "install check: failed: $*" >&2
    exit 1
  fi
}

quiet cmake -S . -B "$work/build" -DQJT_BUILD_TESTS=OFF -DQJT_BUILD_EXAMPLES=OFF -DQJT_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX="$work/prefix"
quiet cmake --build "$work/build" -j "${JOBS:-$(nproc)}"
quiet cmake --install "$work/build"

quiet cmake -S tests/install_consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix"
quiet cmake --build "$work/consumer"
"$work/consumer/consumer"
[ -x "$work/consumer/json_consumer" ] || { echo "the package has no qjt::json"; exit 1; }
"$work/consumer/json_consumer"
[ -x "$work/consumer/view_consumer" ] || { echo "the package has no qjt::view"; exit 1; }
"$work/consumer/view_consumer"

libdir=$(find "$work/prefix" -name 'libqjt.so' -printf '%h\n' | head -1)
export PKG_CONFIG_PATH="$libdir/pkgconfig"
pkg-config --cflags --libs qjt-json >/dev/null
pkg-config --cflags --libs qjt-view >/dev/null
# The pkg-config route as the README gives it, with the warnings an outside
# project may hold itself to.
strict=(-Wall -Wextra -Wpedantic -Wshadow -Werror)
read -r -a qjt_flags <<<"$(pkg-config --cflags --libs qjt)"
quiet c++ "${strict[@]}" tests/install_consumer/consumer.cpp "${qjt_flags[@]}" \
  -Wl,-rpath,"$(pkg-config --variable=libdir qjt)" -o "$work/pkg_consumer"
"$work/pkg_consumer"
# Embedded with add_subdirectory: qjt leaves the parent's defaults alone.
quiet cmake -S tests/embed_consumer -B "$work/embedded" -DQJT_SOURCE_DIR="$PWD" -DQJT_WERROR=ON
quiet cmake --build "$work/embedded" -j "${JOBS:-$(nproc)}" --target consumer
"$work/embedded/consumer"

for header in "$work/prefix/include/qjt/"*.h; do
  printf '#include <qjt/%s>\n' "$(basename "$header")" >"$work/header.cpp"
  quiet c++ "${strict[@]}" -fsyntax-only -I"$work/prefix/include" "$work/header.cpp"
done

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
  'import qjt; m = qjt.encode([{"call": "StartTransaction"}, {"call": "EndTransaction"}], plain=True); assert m == [b"C{e+{}}"], m'
[ -x "$work/prefix/bin/qjt" ] || { echo "bin/qjt is not installed"; exit 1; }
[ -f "$work/prefix/share/man/man1/qjt.1" ] || { echo "the qjt(1) manual page is not installed"; exit 1; }
[ -f "$work/prefix/share/bash-completion/completions/qjt" ] || { echo "the bash completion is not installed"; exit 1; }
printf '{"call":"StartTransaction"}\n{"call":"EndTransaction"}\n' | "$work/prefix/bin/qjt" encode --plain - |
  cmp -s - <(printf 'C{e+{}}\0') || { echo "the installed qjt does not encode"; exit 1; }
json=$(readlink -f "$libdir/libqjt-json.so")
json_symbols=$(nm -D --defined-only -C "$json")
grep -q QJT_JsonStreamReader:: <<<"$json_symbols" || { echo "missing export: QJT_JsonStreamReader"; exit 1; }
if grep -E 'qjt::|nlohmann' <<<"$json_symbols"; then
  echo "internal symbols of the JSON component are exported"
  exit 1
fi
view=$(readlink -f "$libdir/libqjt-view.so")
view_symbols=$(nm -D --defined-only -C "$view")
grep -q QJT_SvgCollector:: <<<"$view_symbols" || { echo "missing export: QJT_SvgCollector"; exit 1; }
if grep -E 'qjt::' <<<"$view_symbols"; then
  echo "internal symbols of the view component are exported"
  exit 1
fi
echo "install check passed"
