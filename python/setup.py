"""The pip route: builds the module zu._zu from the library's sources and the
binding in one extension, with the flags of the CMake build (C++20, -O2, no
contraction into FMA), so that its numbers are the library's. The CMake build
(make install) is the other route; both give the same package.

    pip install --no-build-isolation ./python
"""
import glob
import os

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


def relative(paths):
    return sorted(os.path.relpath(p, here) for p in paths)


ParallelCompile("ZU_BUILD_JOBS", default=2).install()

module = Pybind11Extension(
    "zu._zu",
    relative(glob.glob(os.path.join(here, "src", "*.cpp")) + glob.glob(os.path.join(root, "src", "**", "*.cpp"), recursive=True)),
    include_dirs=[os.path.join(root, "include"), os.path.join(root, "src")],
    cxx_std=20,
    extra_compile_args=["-O2", "-ffp-contract=off", "-fno-semantic-interposition"],
)

setup(packages=["zu"], ext_modules=[module])
