"""The build backend that pyproject.toml names: builds the Python module with
the project's own CMake build and packs it as a wheel.

It is kept in the tree and needs nothing but the standard library, so pip
fetches no build requirement: `pip install .` in a virtual environment works
offline. The compiler, CMake, pybind11 and the interpreter's headers are the
same Debian packages the CMake build uses (./build.sh python-package installs
them). The wheel holds the module, its stub beside it for editors, and the
stub again as the stub-only package qjt-stubs, where mypy looks for the types
of a single-file module.

JOBS=N in the environment limits the compilation to N parallel jobs.
"""

import base64
import hashlib
import os
import re
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STUB = os.path.join(ROOT, "python", "qjt.pyi")


def _project():
    """The [project] table of pyproject.toml, with the version from
    include/qjt/version.h, where the project's one version number is kept."""
    import tomllib  # Python 3.11 and later: the only reader of TOML at hand

    with open(os.path.join(ROOT, "pyproject.toml"), "rb") as f:
        project = dict(tomllib.load(f)["project"])
    with open(os.path.join(ROOT, "include", "qjt", "version.h"), encoding="utf-8") as f:
        header = f.read()
    project["version"] = ".".join(re.search(rf"#define QJT_VERSION_{part} (\d+)", header).group(1)
                                  for part in ("MAJOR", "MINOR", "PATCH"))
    return project


def _metadata(project):
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {project['version']}",
             f"Summary: {project['description']}", f"Requires-Python: {project['requires-python']}"]
    return "\n".join(lines) + "\n"


def _tag():
    """The wheel's tag for this interpreter: cp311-cp311-linux_x86_64."""
    python = "cp%d%d" % sys.version_info[:2]
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{python}-{python}{sys.abiflags}-{platform}"


def _build_module(work):
    """Builds the module in "work" and returns its file's path."""
    build = os.path.join(work, "build")
    configure = ["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", f"-DPython_EXECUTABLE={sys.executable}",
                 "-DQJT_BUILD_TESTS=OFF", "-DQJT_BUILD_EXAMPLES=OFF", "-DQJT_INSTALL=OFF"]
    jobs = os.environ.get("JOBS") or str(os.cpu_count() or 2)
    for command in (configure, ["cmake", "--build", build, "-j", jobs, "--target", "qjt_python"]):
        print("wheel_backend:", " ".join(command), file=sys.stderr)
        subprocess.run(command, check=True, stdout=sys.stderr)
    module = os.path.join(build, "python", "qjt" + sysconfig.get_config_var("EXT_SUFFIX"))
    if not os.path.exists(module):
        raise RuntimeError(f"the build made no {module}: is pybind11-dev installed, and python3-dev?")
    return module


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    name, version, tag = project["name"], project["version"], _tag()
    info = f"{name}-{version}.dist-info"
    with tempfile.TemporaryDirectory(prefix="qjt-wheel-") as work:
        module = _build_module(work)
        with open(module, "rb") as f:
            binary = f.read()
    with open(STUB, "rb") as f:
        stub = f.read()
    files = [
        (os.path.basename(module), binary),
        ("qjt.pyi", stub),
        ("qjt-stubs/__init__.pyi", stub),
        (f"{info}/METADATA", _metadata(project).encode()),
        (f"{info}/WHEEL", f"Wheel-Version: 1.0\nGenerator: qjt wheel_backend\nRoot-Is-Purelib: false\n"
                          f"Tag: {tag}\n".encode()),
    ]
    wheel = f"{name}-{version}-{tag}.whl"
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel), "w", zipfile.ZIP_DEFLATED) as z:
        for path, data in files:
            z.writestr(path, data)
        record = [_record_line(path, data) for path, data in files] + [f"{info}/RECORD,,"]
        z.writestr(f"{info}/RECORD", "\n".join(record) + "\n")
    return wheel


def build_sdist(sdist_directory, config_settings=None):
    """The tracked files of the checkout (every file, outside one), with the
    metadata as PKG-INFO."""
    project = _project()
    base = f"{project['name']}-{project['version']}"
    try:
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True, capture_output=True).stdout
        paths = [p for p in listed.decode().split("\0") if p]
    except (OSError, subprocess.CalledProcessError):
        paths = [os.path.relpath(os.path.join(d, f), ROOT) for d, _, fs in os.walk(ROOT) for f in fs]
    archive = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, archive), "w:gz") as tar:
        for path in paths:
            if os.path.isfile(os.path.join(ROOT, path)):
                tar.add(os.path.join(ROOT, path), arcname=f"{base}/{path}")
        with tempfile.NamedTemporaryFile("w", delete=False) as info:
            info.write(_metadata(project))
        tar.add(info.name, arcname=f"{base}/PKG-INFO")
        os.remove(info.name)
    return archive


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []
