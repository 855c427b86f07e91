# SPDX-License-Identifier: MIT
# Everything `make install`, `cmake --install` and the Debian package put into
# place, in one file: the Xorg module, ravixctl, dualwiz, the udev rule, the
# man pages and the documentation; and `uninstall`. The rules name targets,
# wherever those are defined. Destinations are relative to the install prefix
# (`cmake --install BUILD --prefix DIR` moves them all) unless a cache
# variable below is set to an absolute path; DESTDIR stages them.
#
# Only the Xorg build (-DRAVIX_PLATFORM=xorg) installs: the x15 build's module
# is made for the project's own X server host, and a real Xorg refuses it.
include(GNUInstallDirs)

if(NOT RAVIX_PLATFORM STREQUAL "xorg")
  install(CODE "message(FATAL_ERROR \"ravix: this build (RAVIX_PLATFORM=${RAVIX_PLATFORM}) makes the module for the project's own X server host; install from the Xorg build: make install, or cmake -S . -B build-xorg -DRAVIX_PLATFORM=xorg\")")
  return()
endif()

# udev reads rules from /usr/lib/udev/rules.d and /usr/local/lib/udev/rules.d,
# so the default works for the prefixes /usr and /usr/local.
set(RAVIX_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the udev rule goes (relative to the prefix, or absolute)")
# Empty: the xorg.conf.d snippet goes into the documentation's examples only,
# and the X server loads the module once the administrator copies it to
# /etc/X11/xorg.conf.d. The Debian package sets /etc/X11/xorg.conf.d.
set(RAVIX_XORG_CONF_DIR "" CACHE STRING
    "Where the X server's configuration snippet goes (empty: examples only)")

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
