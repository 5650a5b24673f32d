# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installation layout of the game, its data and its desktop integration.
#
#   <prefix>/games/earthguard                    launcher on the PATH
#   <prefix>/lib/games/earthguard/earthguard     the game itself
#   <prefix>/lib/games/earthguard/allegro.cfg    symlink to the library's config, read beside the game
#   <sysconfdir>/earthguard/allegro.cfg          that config: sound settings and the MIDI patch index
#   <prefix>/share/games/earthguard/             images/, sounds/ and the MIDI patch index
#   <prefix>/share/applications, metainfo, icons/hicolor, man/man6
#
# <sysconfdir> is /etc for the prefix /usr and <prefix>/etc for any other,
# as GNUInstallDirs has it: the config is the system's to edit, and the
# library still finds it beside the game through the symlink.
#
# The game reads images/ and sounds/ from the folder it starts in, so the
# launcher changes to the data folder first. Every path written into an
# installed file is worked out at install time, so `cmake --install --prefix`
# and DESTDIR staging both give files that point at the right places.
include(GNUInstallDirs)

set(EARTHGUARD_INSTALL_GAMESDIR "games" CACHE STRING
    "Where the launcher goes (Debian's /usr/games), relative to the prefix")
set(EARTHGUARD_INSTALL_PRIVATEDIR "lib/games/earthguard" CACHE STRING
    "Where the game binary and its allegro.cfg go, relative to the prefix")
set(EARTHGUARD_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/games/earthguard" CACHE STRING
    "Where the images, sounds and patch index go, relative to the prefix")
set(EARTHGUARD_APPSTREAM_ID "org.earthguard.earthguard")

# The application icon, drawn by the asset generator: hicolor PNGs for the
# desktop, an XPM compiled into the game for its X11 window, an ICO for the
# Windows resource script.
set(EARTHGUARD_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(EARTHGUARD_ICON_SIZES 16 32 48 64 128 256)
set(EARTHGUARD_ICON_OUTPUTS ${EARTHGUARD_ICON_DIR}/earthguard.xpm ${EARTHGUARD_ICON_DIR}/earthguard.ico)
foreach(size ${EARTHGUARD_ICON_SIZES})
  list(APPEND EARTHGUARD_ICON_OUTPUTS ${EARTHGUARD_ICON_DIR}/hicolor/${size}x${size}/apps/earthguard.png)
endforeach()
add_custom_command(
  OUTPUT ${EARTHGUARD_ICON_OUTPUTS}
  COMMAND ${EARTHGUARD_PYTHON} ${CMAKE_SOURCE_DIR}/tools/assets/makeassets.py --icons ${EARTHGUARD_ICON_DIR}
  DEPENDS ${EARTHGUARD_GENERATOR_SOURCES}
  COMMENT "Generating the application icons"
  VERBATIM
)
add_custom_target(earthguard_icons DEPENDS ${EARTHGUARD_ICON_OUTPUTS})

# src/linux/desktop.cpp includes earthguard.xpm for the window icon.
add_dependencies(earthguard_core earthguard_icons)
target_include_directories(earthguard_core PRIVATE ${EARTHGUARD_ICON_DIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/linux/desktop.cpp APPEND PROPERTY OBJECT_DEPENDS ${EARTHGUARD_ICON_DIR}/earthguard.xpm)

if(WIN32)
  # A windowed program: no console opens beside the game (start-up errors
  # reach the player as the library's message box).
  set_target_properties(earthguard PROPERTIES WIN32_EXECUTABLE ON)
  # The executable's icon, which the library's window class also loads.
  target_sources(earthguard PRIVATE ${CMAKE_SOURCE_DIR}/packaging/earthguard.rc)
  target_include_directories(earthguard PRIVATE ${EARTHGUARD_ICON_DIR})
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/packaging/earthguard.rc APPEND PROPERTY OBJECT_DEPENDS ${EARTHGUARD_ICON_DIR}/earthguard.ico)
  # The manifest beside it, and the version of the version resource.
  target_include_directories(earthguard PRIVATE ${CMAKE_SOURCE_DIR}/packaging)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/packaging/earthguard.rc APPEND PROPERTY OBJECT_DEPENDS
               ${CMAKE_SOURCE_DIR}/packaging/earthguard.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/version.h.in ${CMAKE_BINARY_DIR}/packaging/earthguard_version.h @ONLY)
  target_include_directories(earthguard PRIVATE ${CMAKE_BINARY_DIR}/packaging)
  add_dependencies(earthguard earthguard_icons)
  return()
endif()

# The man page, compressed the way Debian ships them.
find_program(EARTHGUARD_GZIP gzip)
if(EARTHGUARD_GZIP)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/earthguard.6.gz
    COMMAND ${EARTHGUARD_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/earthguard.6 > ${CMAKE_BINARY_DIR}/earthguard.6.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/earthguard.6
    COMMENT "Compressing the man page"
  )
  add_custom_target(earthguard_manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/earthguard.6.gz)
  set(EARTHGUARD_MANPAGE ${CMAKE_BINARY_DIR}/earthguard.6.gz)
else()
  set(EARTHGUARD_MANPAGE ${CMAKE_SOURCE_DIR}/packaging/earthguard.6)
endif()

install(TARGETS earthguard RUNTIME DESTINATION ${EARTHGUARD_INSTALL_PRIVATEDIR})

foreach(asset ${EARTHGUARD_ASSET_FILES})
  get_filename_component(folder ${asset} DIRECTORY)
  install(FILES ${CMAKE_BINARY_DIR}/${asset} DESTINATION ${EARTHGUARD_INSTALL_DATADIR}/${folder})
endforeach()

foreach(size ${EARTHGUARD_ICON_SIZES})
  install(FILES ${EARTHGUARD_ICON_DIR}/hicolor/${size}x${size}/apps/earthguard.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/earthguard.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${EARTHGUARD_APPSTREAM_ID}.metainfo.xml)
install(FILES ${EARTHGUARD_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The launcher, the desktop entry and the library's config name absolute
# paths, so they are written now, from the prefix this install goes to.
set(EARTHGUARD_INSTALL_TIME_CODE [==[
set(eg_packaging "@CMAKE_SOURCE_DIR@/packaging")
set(eg_build "@CMAKE_BINARY_DIR@")
set(eg_out "@CMAKE_BINARY_DIR@/install-generated")
file(MAKE_DIRECTORY "${eg_out}")

function(eg_absolute result dir)
  if(IS_ABSOLUTE "${dir}")
    set(${result} "${dir}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
eg_absolute(eg_gamesdir "@EARTHGUARD_INSTALL_GAMESDIR@")
eg_absolute(eg_privatedir "@EARTHGUARD_INSTALL_PRIVATEDIR@")
eg_absolute(eg_datadir "@EARTHGUARD_INSTALL_DATADIR@")
eg_absolute(eg_applicationsdir "@CMAKE_INSTALL_DATADIR@/applications")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(eg_sysconfdir "/etc/earthguard")
else()
  set(eg_sysconfdir "${CMAKE_INSTALL_PREFIX}/etc/earthguard")
endif()

# A path as one single-quoted shell word.
function(eg_shell_word result path)
  string(REPLACE "'" "'\\''" path "${path}")
  set(${result} "'${path}'" PARENT_SCOPE)
endfunction()

# A path as the program of a desktop entry's Exec key: double-quoted when it
# holds a reserved character, then escaped as a desktop string value.
function(eg_exec_word result path)
  if(path MATCHES "[^-A-Za-z0-9_./+,:=@]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" path "${path}")
    set(path "\"${path}\"")
  endif()
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  set(${result} "${path}" PARENT_SCOPE)
endfunction()

eg_shell_word(EARTHGUARD_DATA_DIR_WORD "${eg_datadir}")
eg_shell_word(EARTHGUARD_BINARY_WORD "${eg_privatedir}/earthguard")
configure_file("${eg_packaging}/earthguard.sh.in" "${eg_out}/earthguard" @ONLY)
file(INSTALL "${eg_out}/earthguard" DESTINATION "${eg_gamesdir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

eg_exec_word(EARTHGUARD_EXEC "${eg_gamesdir}/earthguard")
string(REPLACE "\\" "\\\\" EARTHGUARD_TRYEXEC "${eg_gamesdir}/earthguard")
# The desktop entry's file name is the AppStream id, so that software
# centres pair the entry with its metainfo.
configure_file("${eg_packaging}/earthguard.desktop.in" "${eg_out}/@EARTHGUARD_APPSTREAM_ID@.desktop" @ONLY)
file(INSTALL "${eg_out}/@EARTHGUARD_APPSTREAM_ID@.desktop" DESTINATION "${eg_applicationsdir}")

# The build's allegro.cfg names the patch index by its path in the build
# folder; the installed one names the installed copy of that index.
set(eg_cfg "${eg_build}/allegro.cfg")
if(EXISTS "${eg_cfg}")
  file(READ "${eg_cfg}" eg_cfg_text)
  if(eg_cfg_text MATCHES "(^|\n)[ \t]*patches[ \t]*=[ \t]*([^\r\n]*[^ \t\r\n])")
    set(eg_index "${CMAKE_MATCH_2}")
    if(NOT EXISTS "${eg_index}")
      message(FATAL_ERROR "${eg_cfg} names the patch index ${eg_index}, which does not exist")
    endif()
    get_filename_component(eg_index_name "${eg_index}" NAME)
    file(INSTALL "${eg_index}" DESTINATION "${eg_datadir}")
    string(REGEX REPLACE "(^|\n)([ \t]*patches[ \t]*=[ \t]*)[^\r\n]*" "\\1\\2${eg_datadir}/${eg_index_name}"
           eg_cfg_text "${eg_cfg_text}")
  endif()
  file(WRITE "${eg_out}/allegro.cfg" "${eg_cfg_text}")
  file(INSTALL "${eg_out}/allegro.cfg" DESTINATION "${eg_sysconfdir}")
  # A relative link, so that a staging tree (DESTDIR) holds a working one;
  # the Debian package build turns it into the absolute link policy wants.
  file(RELATIVE_PATH eg_cfg_link "${eg_privatedir}" "${eg_sysconfdir}/allegro.cfg")
  message(STATUS "Installing: $ENV{DESTDIR}${eg_privatedir}/allegro.cfg -> ${eg_cfg_link}")
  file(CREATE_LINK "${eg_cfg_link}" "$ENV{DESTDIR}${eg_privatedir}/allegro.cfg" SYMBOLIC)
else()
  message(FATAL_ERROR "${eg_cfg} is missing: build the game before installing it")
endif()
]==])
string(CONFIGURE "${EARTHGUARD_INSTALL_TIME_CODE}" EARTHGUARD_INSTALL_TIME_CODE @ONLY)
install(CODE "${EARTHGUARD_INSTALL_TIME_CODE}")
