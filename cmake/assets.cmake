# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The images and sounds are generated from code at build time, into the
# build folder beside the game. Debian's python has Pillow, numpy and mido.
find_program(EARTHGUARD_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT EARTHGUARD_PYTHON)
  find_program(EARTHGUARD_PYTHON NAMES python3 REQUIRED)
endif()

set(EARTHGUARD_ASSET_FILES
  images/instructions.pcx images/background.pcx images/ship.pcx images/fire.pcx
  images/asteroid_l.pcx images/asteriod_m.pcx images/asteriod_s.pcx images/explosion.pcx
  images/green.pcx images/yellow.pcx images/pink.pcx images/won.pcx images/gameover.pcx
  sounds/background/intro.mid sounds/background/level1.mid sounds/background/level2.mid
  sounds/background/level3.mid sounds/background/level4.mid sounds/background/level5.mid
  sounds/background/level6.mid sounds/won/wongame.mid
  sounds/gun/shot.wav sounds/gun/fastshot.wav sounds/asteroids/fall.wav
  sounds/explosion/explode1.wav sounds/explosion/explode2.wav sounds/explosion/explode3.wav
  sounds/explosion/hit1.wav sounds/explosion/hit2.wav
  sounds/health/green.wav sounds/health/yellow.wav sounds/health/pink.wav
  sounds/won/praise.wav sounds/over/end.wav sounds/levelup/levelup.wav
  sounds/drums/kick35.pat sounds/drums/kick36.pat
)
list(TRANSFORM EARTHGUARD_ASSET_FILES PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE EARTHGUARD_ASSET_OUTPUTS)
file(GLOB_RECURSE EARTHGUARD_GENERATOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assets/*.py)

add_custom_command(
  OUTPUT ${EARTHGUARD_ASSET_OUTPUTS}
  COMMAND ${EARTHGUARD_PYTHON} ${CMAKE_SOURCE_DIR}/tools/assets/makeassets.py --out ${CMAKE_BINARY_DIR}
  DEPENDS ${EARTHGUARD_GENERATOR_SOURCES}
  COMMENT "Generating images, sounds and music"
  VERBATIM
)
add_custom_target(earthguard_assets DEPENDS ${EARTHGUARD_ASSET_OUTPUTS})
