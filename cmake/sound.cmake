# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The library's own config file beside the game: sound settings and the MIDI patch set.
# tools/assets/makepatches.py translates Debian's freepats index into the index the
# library's software synthesiser reads and writes allegro.cfg pointing at it.
# The library finds allegro.cfg in the game's folder by itself.
set(EARTHGUARD_FREEPATS_INDEX /etc/timidity/freepats.cfg CACHE FILEPATH
    "TiMidity index of the patch set the game's music is played with")
set(EARTHGUARD_SOUND_OUTPUTS ${CMAKE_BINARY_DIR}/allegro.cfg ${CMAKE_BINARY_DIR}/patches.cfg)

add_custom_command(
  OUTPUT ${EARTHGUARD_SOUND_OUTPUTS}
  COMMAND ${EARTHGUARD_PYTHON} ${CMAKE_SOURCE_DIR}/tools/assets/makepatches.py
          --out ${CMAKE_BINARY_DIR} --source ${EARTHGUARD_FREEPATS_INDEX}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/assets/makepatches.py
  COMMENT "Writing allegro.cfg and the MIDI patch index"
  VERBATIM
)
add_custom_target(earthguard_sound_config DEPENDS ${EARTHGUARD_SOUND_OUTPUTS})
add_dependencies(earthguard earthguard_sound_config)

# The installed game gets the same allegro.cfg with the index's installed
# path written in at install time (cmake/install.cmake).
