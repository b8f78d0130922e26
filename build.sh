#!/usr/bin/env bash
# One entry point for building qjt. Usage:
#   ./build.sh demo      build and run the end-to-end example (the main job)
#   ./build.sh test      build with warnings as errors and run every test
#   ./build.sh asan      the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./build.sh format    fail when a source is not formatted with .clang-format
#   ./build.sh install PREFIX  build (no tests) and install into PREFIX (build dir build-install/)
#   ./build.sh install-check   install into a scratch prefix and build an outside project against it
#   ./build.sh fuzz [s] [json|frame]  run the decoder's (or the JSON, or the frame) fuzz target for s s
#   ./build.sh bench     build and run the benchmarks
#   ./build.sh bench-python  time the Python module against json and msgpack
#   ./build.sh python-package  pip install . and pip wheel . in a fresh virtual environment
#   ./build.sh docs      the API reference (build-docs/html), failing on any doxygen warning
# JOBS=N in the environment limits every step to N parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# Installs the Debian packages a step needs when they are missing. With
# QJT_NO_INSTALL=1 in the environment it installs nothing: it names what is
# missing and stops.
need() {
  local missing=()
  for pkg in "$@"; do dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg"); done
  [ ${#missing[@]} -eq 0 ] && return
  if [ "${QJT_NO_INSTALL:-0}" != 0 ]; then
    echo "build.sh: missing Debian packages: ${missing[*]} (QJT_NO_INSTALL is set, so not installing)" >&2
    exit 1
  fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Configures quietly; when configuring fails, its whole output is shown.
configure() {  # configure DIR [cmake options...]
  local dir=$1
  shift
  local log
  if ! log=$(cmake -S . -B "$dir" -DQJT_WERROR=ON "$@" 2>&1); then
    printf '%s\n' "$log" >&2
    echo "build.sh: configuring $dir failed" >&2
    exit 1
  fi
}

# The compiler runtime (libFuzzer and the sanitizers) of the installed clang.
clang_runtime() {
  local major
  major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  echo "libclang-rt-${major}-dev"
}

# locales: the locale sources from which the tests make a comma-decimal one.
base_packages=(cmake make g++ libgtest-dev locales nlohmann-json3-dev libcli11-dev)
# The Python module and its tests, for Debian's /usr/bin/python3.
python_packages=(python3-dev pybind11-dev python3-pybind11 python3-pytest python3-mypy)
# The browser test of the SVG drawings (headless; it skips itself without).
browser_packages=(chromium)

case "${1:-}" in
  demo)
    need "${base_packages[@]}" "${python_packages[@]}" jq
    configure build -DQJT_BUILD_TESTS=OFF -DQJT_BUILD_EXAMPLES=ON
    cmake --build build -j "$JOBS" --target qjt_example qjt_tool qjt_python
    ./build/examples/qjt_example
    examples/tool_demo.sh ./build/cli/qjt build/demo
    PYTHONPATH=build/python /usr/bin/python3 examples/round_trip.py
    ;;
  test)
    need "${base_packages[@]}" "${python_packages[@]}" "${browser_packages[@]}"
    configure build -DQJT_BUILD_TESTS=ON -DQJT_BUILD_EXAMPLES=ON
    cmake --build build -j "$JOBS"
    ctest --test-dir build --output-on-failure -j "$JOBS"
    ;;
  asan)
    need "${base_packages[@]}" "${python_packages[@]}"
    configure build-asan -DQJT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQJT_BUILD_TESTS=ON -DQJT_BUILD_EXAMPLES=ON
    cmake --build build-asan -j "$JOBS"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$JOBS"
    ;;
  format)
    need clang-format
    git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror
    ;;
  install)
    if [ $# -ne 2 ] || [ -z "$2" ]; then
      echo "usage: ./build.sh install PREFIX (e.g. ./build.sh install /usr/local or \$HOME/.local)" >&2
      exit 2
    fi
    prefix=$(realpath -m "$2")
    need "${base_packages[@]}" "${python_packages[@]}"
    configure build-install -DQJT_BUILD_TESTS=OFF -DQJT_BUILD_EXAMPLES=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
    cmake --build build-install -j "$JOBS"
    cmake --install build-install
    echo "build.sh: installed into $prefix"
    ;;
  install-check)
    need "${base_packages[@]}" "${python_packages[@]}" pkg-config binutils
    tools/check_install.sh
    ;;
  fuzz)
    need cmake make clang nlohmann-json3-dev
    need "$(clang_runtime)"
    fuzz/run.sh "${2:-60}" "${3:-decode}"
    ;;
  bench)
    need "${base_packages[@]}" libbenchmark-dev libmsgpack-cxx-dev libprotobuf-dev protobuf-compiler valgrind
    configure build-bench -DQJT_BUILD_BENCH=ON -DQJT_BUILD_TESTS=OFF -DQJT_BUILD_EXAMPLES=OFF \
      -DCMAKE_BUILD_TYPE=Release
    cmake --build build-bench -j "$JOBS"
    # Instruction counts first (callgrind, JOBS at a time), printed beside the times.
    JOBS=$JOBS bench/instructions.sh build-bench/bench/qjt_profile build-bench/instructions.txt >/dev/null
    ./build-bench/bench/qjt_bench --instructions=build-bench/instructions.txt "${@:2}"
    for row in "corpus" "geometry 256" "text 256"; do
      # shellcheck disable=SC2086
      ./build-bench/bench/qjt_peak_memory $row
    done
    [ ! -x build-bench/bench/qjt_json_bench ] || ./build-bench/bench/qjt_json_bench
    [ ! -x build-bench/bench/qjt_views_bench ] || ./build-bench/bench/qjt_views_bench
    ./build-bench/bench/qjt_frame_bench
    [ ! -x build-bench/bench/qjt_view_bench ] || ./build-bench/bench/qjt_view_bench
    ./build-bench/bench/qjt_census_bench
    ;;
  bench-python)
    need "${base_packages[@]}" "${python_packages[@]}" libbenchmark-dev python3-msgpack
    configure build-bench -DQJT_BUILD_BENCH=ON -DQJT_BUILD_TESTS=OFF -DQJT_BUILD_EXAMPLES=OFF \
      -DCMAKE_BUILD_TYPE=Release
    cmake --build build-bench -j "$JOBS" --target qjt_corpus_files qjt_python
    mkdir -p build-bench/corpus
    ./build-bench/bench/qjt_corpus_files build-bench/corpus
    PYTHONPATH=build-bench/python /usr/bin/python3 bench/python_bench.py build-bench/corpus "${@:2}"
    ;;
  python-package)
    # As a user would: a new virtual environment, `pip install .` (the
    # in-tree backend builds the module; pip fetches nothing), the example run
    # and type-checked against what was installed; then `pip wheel .`.
    need cmake make g++ nlohmann-json3-dev "${python_packages[@]}" python3-venv
    here=$PWD
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    /usr/bin/python3 -m venv "$scratch/venv"
    JOBS=$JOBS "$scratch/venv/bin/pip" install -q .
    (cd "$scratch" && venv/bin/python "$here/examples/round_trip.py" "$here/examples" >/dev/null)
    (cd "$scratch" && /usr/bin/python3 -m mypy --no-error-summary --cache-dir "$scratch/mypy" \
      --python-executable venv/bin/python "$here/examples/round_trip.py")
    "$scratch/venv/bin/pip" uninstall -q -y qjt
    ! ls "$scratch"/venv/lib/python3*/site-packages | grep -q qjt || {
      echo "build.sh: pip uninstall left files of qjt behind" >&2
      exit 1
    }
    JOBS=$JOBS "$scratch/venv/bin/pip" wheel -q -w "$scratch/wheels" .
    echo "build.sh: installed, ran, type-checked and uninstalled; built $(basename "$scratch"/wheels/qjt-*.whl)"
    ;;
  docs)
    need doxygen python3
    rm -rf build-docs
    mkdir -p build-docs
    QJT_DOCS_OUT=build-docs doxygen docs/Doxyfile
    echo "API reference: build-docs/html/index.html"
    ;;
  *)
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
