# The ARMv7-A soft-float build for hosts that ship only to cores with NEON: the same calling
# convention and the same results, with the whole library compiled for NEON, so that the
# compiler may vectorise every pixel loop in it, not only the hot loops the armv7 library copies.
# (NEON's single-precision arithmetic is not IEEE-exact, which is why the compiler only uses it
# for integer loops here; the library's few floating-point steps stay in VFP.)
set(PHOTOFX_ARM_FPU neon-vfpv3)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-armv7-softfp.cmake)
