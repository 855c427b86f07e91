# SPDX-License-Identifier: MIT
# cmake -DMANIFEST=BUILD/install_manifest.txt -DDOCDIR=share/doc/ravix -P Uninstall.cmake
# Removes every file the manifest of the last installation names, then the
# project's own documentation directory (DOCDIR, relative to the prefix) and
# its examples once they are empty. Files already gone are reported and
# skipped. The manifest holds the paths without DESTDIR: a staged
# installation is removed with the same DESTDIR in the environment.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: ${MANIFEST} is missing: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" installed)
set(files "")
foreach(f IN LISTS installed)
  list(APPEND files "$ENV{DESTDIR}${f}")
endforeach()
set(dirs "")
foreach(f IN LISTS files)
  if(IS_SYMLINK "${f}" OR EXISTS "${f}")
    message(STATUS "Removing ${f}")
    file(REMOVE "${f}")
  else()
    message(STATUS "Not installed: ${f}")
  endif()
  get_filename_component(dir "${f}" DIRECTORY)
  foreach(own "/${DOCDIR}" "/${DOCDIR}/examples")
    string(LENGTH "${dir}" n)
    string(LENGTH "${own}" k)
    if(n GREATER_EQUAL k)
      math(EXPR from "${n} - ${k}")
      string(SUBSTRING "${dir}" ${from} -1 tail)
      if(tail STREQUAL own)
        list(APPEND dirs "${dir}")
      endif()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)  # examples/ before its parent
foreach(d IN LISTS dirs)
  file(GLOB left "${d}/*")
  if(NOT left AND IS_DIRECTORY "${d}")
    file(REMOVE_RECURSE "${d}")
  endif()
endforeach()
