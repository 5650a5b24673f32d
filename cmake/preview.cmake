# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Screenshots of the real game at fixed moments, for the preview sheet
# (tools/dev/preview.py). A developer's tool: not installed and not a test.
add_executable(earthguard_shots ${CMAKE_SOURCE_DIR}/tools/dev/preview/shots.cpp)
target_link_libraries(earthguard_shots PRIVATE earthguard_core earthguard_sanitizer_defaults)
target_compile_options(earthguard_shots PRIVATE -Wall -Wextra -Wshadow)
add_dependencies(earthguard_shots earthguard_assets earthguard_sound_config)
