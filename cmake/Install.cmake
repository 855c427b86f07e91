# SPDX-License-Identifier: MIT
# Everything `make install`, `cmake --install` and the Debian package put into
# place, in one file: the Xorg module, ravixctl, dualwiz, the udev rule, the
# man pages and the documentation; and `uninstall`. The rules name targets,
# wherever those are defined. Destinations are relative to the install prefix
# (`cmake --install BUILD --prefix DIR` moves them all) unless a cache
# variable below is set to an absolute path; DESTDIR stages them.
#
# What is installed comes from an Xorg build (-DRAVIX_PLATFORM=xorg): the x15
# build's module is made for the project's own X server host, and a real Xorg
# refuses it. An x15 build therefore makes the Xorg build of the same sources
# beside it, in xorg-install/ (the programs only, no tests), when the Xorg SDK
# is there, and installs that one.
include(GNUInstallDirs)

# udev reads rules from /usr/lib/udev/rules.d and /usr/local/lib/udev/rules.d,
# so the default works for the prefixes /usr and /usr/local.
set(RAVIX_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the udev rule goes (relative to the prefix, or absolute)")
# Empty: the xorg.conf.d snippet goes into the documentation's examples only,
# and the X server loads the module once the administrator copies it to
# /etc/X11/xorg.conf.d. The Debian package sets /etc/X11/xorg.conf.d.
set(RAVIX_XORG_CONF_DIR "" CACHE STRING
    "Where the X server's configuration snippet goes (empty: examples only)")

if(NOT RAVIX_PLATFORM STREQUAL "xorg")
  pkg_check_modules(RAVIX_XORG_SDK QUIET xorg-server)
  # A sanitized or 32-bit build does not make an installable module.
  if(RAVIX_XORG_SDK_FOUND AND NOT RAVIX_SANITIZE AND NOT CMAKE_TOOLCHAIN_FILE)
    set(install_default ON)
  else()
    set(install_default OFF)
  endif()
  option(RAVIX_INSTALL_XORG_BUILD "Make the Xorg build beside this one and install it" ${install_default})
  if(NOT RAVIX_INSTALL_XORG_BUILD)
    install(CODE "message(FATAL_ERROR \"ravix: this build (RAVIX_PLATFORM=${RAVIX_PLATFORM}) makes the module for the project's own X server host and no Xorg build beside it (RAVIX_INSTALL_XORG_BUILD is off: no Xorg SDK, a sanitized or a 32-bit build); install from the Xorg build: make install, or cmake -S . -B build-xorg -DRAVIX_PLATFORM=xorg\")")
    return()
  endif()
  # Without a prefix of its own it installs where the server looks, as the
  # Xorg build does.
  pkg_get_variable(XORG_SDK_PREFIX xorg-server prefix)
  if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "${XORG_SDK_PREFIX}" CACHE PATH "Install prefix" FORCE)
  endif()
  set(xorg_build ${CMAKE_BINARY_DIR}/xorg-install)
  # Destinations set on this build hold for the one beside it.
  set(destinations "")
  foreach(var CMAKE_INSTALL_BINDIR CMAKE_INSTALL_MANDIR CMAKE_INSTALL_DOCDIR RAVIX_UDEV_RULES_DIR RAVIX_XORG_CONF_DIR)
    list(APPEND destinations "-D${var}=${${var}}")
  endforeach()
  include(ExternalProject)
  ExternalProject_Add(ravix_xorg_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${xorg_build}
    PREFIX ${CMAKE_BINARY_DIR}/xorg-install-steps
    CMAKE_ARGS -DRAVIX_PLATFORM=xorg -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} ${destinations}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  # The prefix of this installation (--prefix included), --strip and
  # DESTDIR reach it.
  install(CODE "set(strip \"\")
if(CMAKE_INSTALL_DO_STRIP)
  set(strip --strip)
endif()
execute_process(COMMAND \"${CMAKE_COMMAND}\" --install \"${xorg_build}\" --prefix \"\${CMAKE_INSTALL_PREFIX}\" \${strip} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR \"ravix: the installation of ${xorg_build} failed\")
endif()")
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} --build ${xorg_build} --target uninstall
    COMMENT "Removing the installed files")
  return()
endif()

# The server's module directory has a subdirectory for extension modules; the
# loader looks through the subdirectories of every module path entry, so a
# configuration that names the module finds it there.
if(TARGET ravixclone)
  install(TARGETS ravixclone LIBRARY DESTINATION "${RAVIX_XORG_MODULE_SUBDIR}/extensions")
endif()
install(TARGETS ravixctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The man pages name the project's version in their headers.
foreach(page ravixctl.1 dualwiz.1 ravixclone.4)
  configure_file(man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
set(pages ${CMAKE_BINARY_DIR}/man)

if(TARGET dualwiz)
  install(TARGETS dualwiz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${pages}/dualwiz.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES dist/udev/70-ravixclone.rules DESTINATION "${RAVIX_UDEV_RULES_DIR}")
# Under another prefix (make install PREFIX=/opt/...) the rule lands where udev
# never reads it: say so instead of leaving the dongle root-only in silence.
install(CODE "
set(rules_dir \"${RAVIX_UDEV_RULES_DIR}\")
if(NOT IS_ABSOLUTE \"\${rules_dir}\")
  set(rules_dir \"\${CMAKE_INSTALL_PREFIX}/\${rules_dir}\")
endif()
get_filename_component(rules_dir \"\${rules_dir}\" ABSOLUTE)
if(NOT rules_dir MATCHES \"^(/usr/local|/usr|/etc|)/(lib/)?udev/rules.d$\")
  message(STATUS \"ravix: udev does not read \${rules_dir}; copy 70-ravixclone.rules to /etc/udev/rules.d so that the session's user may open the dongle\")
endif()")
install(FILES dist/xorg.conf.d/20-ravixclone.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(RAVIX_XORG_CONF_DIR)
  install(FILES dist/xorg.conf.d/20-ravixclone.conf DESTINATION "${RAVIX_XORG_CONF_DIR}")
endif()

install(FILES ${pages}/ravixctl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pages}/ravixclone.4 DESTINATION ${CMAKE_INSTALL_MANDIR}/man4)
install(FILES README.md CHANGELOG.md LICENSE docs/xorg.md docs/dualwiz.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Removes what the last installation of this build put into place, as its
# install_manifest.txt lists it (DESTDIR and --prefix included).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DDOCDIR=${CMAKE_INSTALL_DOCDIR} -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the installed files")
