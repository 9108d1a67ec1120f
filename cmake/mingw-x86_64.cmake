# Cross toolchain: 64-bit Windows. The DLLs ship for 32-bit Windows
# (mingw-i686.cmake); this build of the same sources serves the tests,
# vxhost and the benchmarks on machines that run no 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
