# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX-thread
# flavour, g++-mingw-w64-x86-64-posix). Used for both the library and the game.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(EARTHGUARD_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${EARTHGUARD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EARTHGUARD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${EARTHGUARD_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${EARTHGUARD_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${EARTHGUARD_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Headers and libraries come from the MinGW tree and from prefixes given in
# EARTHGUARD_WINDOWS_DEPS (the cross-built library); programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${EARTHGUARD_MINGW_TRIPLET} ${EARTHGUARD_WINDOWS_DEPS})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES EARTHGUARD_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs that import system DLLs only, with no link time
# stamped into them, so two builds of the same source are identical.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
