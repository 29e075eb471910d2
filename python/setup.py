"""Builds the engine module vistrel._vistrel with the project's CMake build (the console
program's link and the dimming engine, from the folder above this one), for the Python that
runs the build, and gives the package the project's version. Everything else about the
package is in pyproject.toml."""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent.parent


def project_version() -> str:
    """The version of project() in the top CMakeLists.txt."""
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(vistrel VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(SOURCE), "-B", str(build), "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBUILD_TESTING=OFF",
            "-DVISTREL_BENCH=OFF",
            "-DVISTREL_DIMMING_UI=OFF",
            "-DVISTREL_PYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DVISTREL_PYTHON_MODULE_DIR={target.parent}",
        ]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "_vistrel", "--parallel", jobs], check=True)


setup(version=project_version(), ext_modules=[CMakeExtension("vistrel._vistrel")],
      cmdclass={"build_ext": CMakeBuild})
