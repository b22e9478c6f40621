# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening flags of the distribution the game is built on, as its own
# packages get them, with bindnow switched on too. The build type keeps its
# say over optimisation and debugging information.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(harden_cppflags "")
set(harden_cxxflags "")
set(harden_ldflags "")
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # Run from the source folder, so -ffile-prefix-map writes its paths
    # relative to it and the binary does not carry the builder's folders.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O|g)")
    string(TOLOWER ${kind} lower)
    set(harden_${lower} ${flags})
  endforeach()
else()
  # Elsewhere the same protection, spelled out.
  set(harden_cppflags -D_FORTIFY_SOURCE=2)
  set(harden_cxxflags -fstack-protector-strong -Wformat -Werror=format-security)
  set(harden_ldflags -Wl,-z,relro -Wl,-z,now)
endif()
# Debian's compilers make a PIE unasked; elsewhere it is asked for here. Not
# through CMake's position-independent switch: that builds the libraries with
# -fPIC, which keeps GCC from inlining their own functions into each other
# (a tenth more work per frame), while all of them end up in programs.
list(APPEND harden_cxxflags -fPIE)
list(APPEND harden_ldflags -pie)
add_compile_options(${harden_cppflags} ${harden_cxxflags})
add_link_options(${harden_ldflags})
list(JOIN harden_cppflags " " shown_cpp)
list(JOIN harden_cxxflags " " shown_cxx)
list(JOIN harden_ldflags " " shown_ld)
message(STATUS "Hardening: ${shown_cpp} ${shown_cxx} ${shown_ld}")
