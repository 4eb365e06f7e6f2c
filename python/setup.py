"""Builds the photofx extension from the library's own sources, the effect catalogue and the
tool's image files and metadata (what batches read and write with).

The library is compiled into the extension rather than linked from an installed build, so that
`pip install --no-build-isolation ./python` needs nothing but a compiler, Python's headers,
pybind11 and the codec libraries the tool builds with (libpng, libjpeg, libtiff, libwebp, found
by pkg-config). It gets the flags the library's own build gives it: optimised, and without fused
multiply-add, which would change roundings.
"""

import glob
import os
import platform
import shutil
import subprocess

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from pybind11.setup_helpers import naive_recompile, no_recompile
from setuptools import setup
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FAMILIES = ("frame", "adjust", "blur", "looks", "fixmath", "warp", "auto")
# The tool's image files and metadata: batches read and write files as the tool does.
IMAGE_IO = ("image_io", "codecs", "png", "jpeg", "webp", "tiff", "exif", "metadata")
# Only the kernel files are compiled for their instruction sets (the rest for the baseline, so the
# module runs on every x86-64 CPU and picks its kernels at run time): the library's CMakeLists.txt
# gives the same flags.
KERNEL_FLAGS = {
    "_avx2.cpp": ["-mavx2"],
    "_avx512.cpp": ["-mavx2", "-mavx512f", "-mavx512bw", "-mavx512vl", "-mavx512dq"],
}
CODECS = ("libpng", "libjpeg", "libtiff-4", "libwebp", "libwebpmux", "libwebpdemux")


def sources():
    """The library's sources (every family folder), the catalogue's, and the module's."""
    found = []
    for folder in FAMILIES:
        found += sorted(glob.glob(os.path.join(ROOT, folder, "*.cpp")))
    found += sorted(glob.glob(os.path.join(ROOT, "catalog", "*.cpp")))
    for name in IMAGE_IO:
        found.append(os.path.join(ROOT, "tools", name + ".cpp"))
    found.append(os.path.join(HERE, "src", "module.cpp"))
    # The kernels compiled for wider instruction sets come last, as in the library's own build:
    # where a kernel file and a plain one both emit an inline function of a shared header, the
    # linker keeps the first copy, which must be the plain one.
    found.sort(key=lambda s: next((i + 1 for i, k in enumerate(KERNEL_FLAGS) if s.endswith(k)), 0))
    return [os.path.relpath(s, HERE) for s in found]


def headers():
    """Every header the sources include: the extension is rebuilt when one of them changes."""
    found = []
    for folder in ("include", "catalog", "tools") + FAMILIES:
        found += glob.glob(os.path.join(ROOT, folder, "*.h"))
    return sorted(os.path.relpath(h, HERE) for h in found)


def codecs(flag):
    """The codec libraries' compiler or linker words, as pkg-config gives them (the tool's build
    finds the same packages)."""
    out = subprocess.run(["pkg-config", flag, *CODECS], check=True, capture_output=True, text=True)
    return out.stdout.split()


class build_ext_with_kernels(build_ext):
    """Adds each kernel file's instruction-set flags to its own compilation, on x86-64 only."""

    def build_extensions(self):
        if platform.machine() in ("x86_64", "AMD64"):
            compile_one = self.compiler._compile

            def compile_kernel(obj, src, ext, cc_args, extra_postargs, pp_opts):
                flags = next((f for k, f in KERNEL_FLAGS.items() if src.endswith(k)), [])
                compile_one(obj, src, ext, cc_args, list(extra_postargs) + flags, pp_opts)

            self.compiler._compile = compile_kernel
        super().build_extensions()


class build_py_with_header(build_py):
    """Ships the C header in the package: `photofx.lib` reads its declarations."""

    def run(self):
        super().run()
        target = os.path.join(self.build_lib, "photofx", "photofx.h")
        shutil.copyfile(os.path.join(ROOT, "include", "photofx.h"), target)


# Two jobs by default: the machines that build this are shared. Everything is compiled afresh
# unless PHOTOFX_INCREMENTAL is set, which recompiles only sources newer than their objects
# (quicker while working on one file, but blind to changed headers).
ParallelCompile(
    "PHOTOFX_BUILD_JOBS",
    default=2,
    needs_recompile=naive_recompile if os.environ.get("PHOTOFX_INCREMENTAL") else no_recompile,
).install()

extension = Pybind11Extension(
    "photofx._photofx",
    sources(),
    depends=headers(),
    include_dirs=[ROOT, os.path.join(ROOT, "include")],
    define_macros=[("PHOTOFX_BUILDING_LIBRARY", None), ("NDEBUG", None)],
    extra_compile_args=["-O3", "-g0", "-ffp-contract=off", "-Wall", "-Wextra", "-Werror"]
    + codecs("--cflags"),
    extra_link_args=codecs("--libs"),
    libraries=["m"],
    cxx_std=20,
)

setup(ext_modules=[extension], cmdclass={"build_ext": build_ext_with_kernels, "build_py": build_py_with_header})
