"""The pip route: setuptools drives the CMake build of the package, the
target zu_python of the source tree one level up, so that pip and make
install give the same package from the same build description. The module
and the assembled pure-Python files (with _version.py, the stubs and
py.typed) are copied from the CMake build tree into the wheel; the version
is that of project() in the top CMakeLists.txt. Nothing is downloaded:

    pip install --no-build-isolation --no-deps ./python

CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: every core).
"""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


def project_version():
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"^project\(\s*libzu\s+VERSION\s+([0-9][0-9.]*)", f.read(), re.MULTILINE)
    if not found:
        raise RuntimeError(f"no project(libzu VERSION ...) in {root}/CMakeLists.txt")
    return found.group(1)


def cmake_options():
    options = [
        "-DCMAKE_BUILD_TYPE=Release",
        # The interpreter that runs pip is the one the module is built for.
        f"-DPython3_EXECUTABLE={sys.executable}",
        "-DZU_PYTHON_REQUIRED=ON",
        "-DZU_TESTS=OFF", "-DZU_APPS=OFF", "-DZU_EXAMPLES=OFF", "-DZU_BENCH=OFF",
    ]
    try:
        import pybind11
        options.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
    except ImportError:
        pass  # CMake looks for pybind11-dev's package itself
    return options


class CMakeBuild(build_ext):
    """Builds zu._zu, and the package around it, with CMake."""

    def build_extension(self, ext):
        cmake = shutil.which("cmake")
        if cmake is None:
            raise RuntimeError("pip install ./python builds the package with CMake: install cmake (Debian: cmake)")
        build_dir = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        subprocess.run([cmake, "-S", root, "-B", build_dir, *cmake_options()], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run([cmake, "--build", build_dir, "--target", "zu_python", "--parallel", jobs], check=True)
        package = os.path.join(build_dir, "python", "zu")
        destination = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        shutil.copytree(package, destination, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("__pycache__"))


setup(
    version=project_version(),
    packages=[],  # the whole package comes from the CMake build tree
    ext_modules=[Extension("zu._zu", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
