# What the two cross toolchains share: Debian's mingw-w64 for the processor
# that the including file sets (CMAKE_SYSTEM_PROCESSOR, i686 or x86_64),
# posix threads variant, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(vx_mingw ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${vx_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vx_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${vx_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${vx_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
