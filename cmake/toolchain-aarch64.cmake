# Cross build for 64-bit ARM Linux: AArch64 (ARMv8-A), glibc, LP64. NEON (Advanced SIMD) is part
# of the architecture, so the library always takes its NEON kernels there.
#
# Debian's g++-aarch64-linux-gnu provides the compiler and sysroot; qemu-user runs the results,
# so ctest works unchanged on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(PHOTOFX_ARM_TRIPLE aarch64-linux-gnu)
set(PHOTOFX_ARM_SYSROOT /usr/${PHOTOFX_ARM_TRIPLE})

set(CMAKE_C_COMPILER ${PHOTOFX_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PHOTOFX_ARM_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH ${PHOTOFX_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(PHOTOFX_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PHOTOFX_QEMU_AARCH64} -L ${PHOTOFX_ARM_SYSROOT})
