# Cross build for 64-bit ARM with Debian's g++-aarch64-linux-gnu; ctest runs
# its test programs here under qemu-aarch64-static (qemu-user-static):
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# No vector unit is known there, so the library takes its scalar paths.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZU_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ZU_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZU_CROSS_TRIPLE}-g++)

# Headers and libraries come from the cross sysroot, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZU_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-aarch64-run beside this file: qemu-aarch64-static with the sysroot's
# shared libraries (libstdc++, libc), also for a program that runs itself.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu-aarch64-run)
