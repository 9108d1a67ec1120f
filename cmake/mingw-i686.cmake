# Cross toolchain: 32-bit Windows, the build the DLLs ship from.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
