# Cross build for 64-bit ARM Linux on another Linux machine, with Debian's
# cross compiler (g++-aarch64-linux-gnu) and a root of the target machine's
# libraries and headers (a folder that debootstrap --arch=arm64 filled):
#
#   cmake -S . -B build-arm64 \
#     -DCMAKE_TOOLCHAIN_FILE=tools/cmake/aarch64-linux-gnu.cmake \
#     -DTARVEX_SYSROOT=/path/to/arm64-root
#
# The programs the build makes and runs (the sample data generator and the
# race runner, which record the sample demos and write the tests' tree) and
# the tests CTest runs go through qemu-user (qemu-aarch64), which loads the
# target's libraries from the same root. docs/cross-building.md has the
# whole recipe.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TARVEX_SYSROOT "$ENV{TARVEX_SYSROOT}" CACHE PATH "Root of the arm64 machine's libraries and headers")
if(NOT TARVEX_SYSROOT OR NOT EXISTS "${TARVEX_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "Set TARVEX_SYSROOT to a root of arm64 libraries and headers "
                      "(\"${TARVEX_SYSROOT}\" has no usr/lib/aarch64-linux-gnu)")
endif()
# The compiler tests CMake makes in scratch projects read the same root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVEX_SYSROOT)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${TARVEX_SYSROOT}")

# Libraries, headers and CMake packages from the root only; programs (the
# build's own tools) from this machine.
set(CMAKE_FIND_ROOT_PATH "${TARVEX_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the root's .pc files, and gives their paths inside it.
set(ENV{PKG_CONFIG_LIBDIR} "${TARVEX_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${TARVEX_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TARVEX_SYSROOT}")
set(ENV{PKG_CONFIG_PATH} "")

# The target's programs run under qemu-user, with the root's dynamic loader
# and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${TARVEX_SYSROOT}")
