# SPDX-License-Identifier: MIT
# 32-bit x86 build on a 64-bit Debian machine: g++-multilib and the :i386
# multiarch libraries (scripts/install-deps.sh installs both).
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake
# The machine runs the 32-bit programs itself, so this is not a cross build:
# tests are discovered and run as in the native build.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_LIBRARY_PATH /usr/lib/i386-linux-gnu)

# pkg-config sees the 32-bit libraries only. libusb-dev does not co-install
# with its 64-bit self; the 32-bit runtime library and the shared header are
# described by a file of our own.
set(ENV{PKG_CONFIG_LIBDIR}
    "${CMAKE_CURRENT_LIST_DIR}/i386-pkgconfig:/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
