# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game for a web page (tools/build-web.sh): earthguard.js and
# earthguard.wasm. The page's loader (src/web/page/loader.js) fetches the
# wasm and the game's data packages itself and writes the data into the
# file system (exported for it) before the game starts, where the game
# finds them in its own folder. The game's loop sleeps through Asyncify, so
# the browser gets its turn at every frame's wait and every pause.
set(EARTHGUARD_WEB_DATA "" CACHE PATH "The data folder (images/, sounds/, allegro.cfg, patches.cfg, freepats/): the benchmark probe's")
if(NOT EARTHGUARD_WEB_DATA)
  message(FATAL_ERROR "EARTHGUARD_WEB_DATA names no data folder (tools/build-web.sh sets it)")
endif()

# The C stack: Allegro's MIDI player reads the patches a song needs in one
# call, digmid_load_patches(), whose frame holds the list of patch names to
# load (char todo[256][1024]) and so takes 260 KB; every other frame of the
# game and the library is below 4 KB. Emscripten's own default was 5 MB up to
# 3.1.26 (Debian 12's 3.1.6) and is 64 KB since 3.1.27 (Debian 13's 3.1.69),
# where that frame runs past the stack's end at the first play_midi() and the
# page stops with "memory access out of bounds". 1 MB holds it with room to
# spare. TOTAL_STACK is the name both releases know (the newer one calls it
# STACK_SIZE and keeps the old name).
set(EARTHGUARD_WEB_STACK_BYTES 1048576)

set_target_properties(earthguard PROPERTIES SUFFIX ".js")
# The page's script calls web_touch_action() (src/web/touch.cpp), which no
# other code calls: the linker is told to keep it.
target_link_options(earthguard PRIVATE -Wl,--undefined=web_touch_action)
target_link_options(earthguard PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sTOTAL_STACK=${EARTHGUARD_WEB_STACK_BYTES}
  -sMODULARIZE -sEXPORT_NAME=createEarthguard
  -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS
  # The page's volume control (src/web/volumes.cpp), which nothing in the
  # game calls: named here, so the linker takes it from the library.
  -sEXPORTED_FUNCTIONS=_main,_web_set_volumes,_web_music_volume,_web_effects_volume
)

# The busiest frame's cost as WebAssembly (bench/frame_cost_probe.cpp, run in a
# page by bench/measure_web.py): not part of the site.
add_executable(frame_cost_probe ${CMAKE_SOURCE_DIR}/bench/frame_cost_probe.cpp ${CMAKE_SOURCE_DIR}/bench/busiest.cpp
                          ${CMAKE_SOURCE_DIR}/tests/support/headless.cpp)
target_include_directories(frame_cost_probe PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/bench)
target_compile_definitions(frame_cost_probe PRIVATE EARTHGUARD_BUILD_DIR="/")
target_link_libraries(frame_cost_probe PRIVATE earthguard_core)
set_target_properties(frame_cost_probe PROPERTIES SUFFIX ".js" EXCLUDE_FROM_ALL ON)
target_link_options(frame_cost_probe PRIVATE -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
                    "SHELL:--preload-file ${EARTHGUARD_WEB_DATA}@/")
configure_file(${CMAKE_SOURCE_DIR}/bench/frame_cost_probe.html ${CMAKE_BINARY_DIR}/frame_cost_probe.html COPYONLY)
