# The distribution's hardening flags, as dpkg-buildflags gives them to every Debian package:
# fortified C library calls, a strong stack protector, format checks, and relocations made
# read-only and bound at start-up. Fortification needs an optimised build, so it is taken
# only there; the sanitizer and fuzz builds bring checks of their own and take none.
option(VNB_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
find_program(VNB_DPKG_BUILDFLAGS dpkg-buildflags)

function(vnb_buildflags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${VNB_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(VNB_HARDENING AND VNB_DPKG_BUILDFLAGS AND NOT VNB_SANITIZE AND NOT VNB_FUZZ)
  vnb_buildflags(CPPFLAGS cppflags)
  vnb_buildflags(CXXFLAGS cxxflags)
  vnb_buildflags(LDFLAGS ldflags)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(flag IN LISTS cppflags cxxflags)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options("$<${optimised}:${flag}>")
    elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)"
           OR flag MATCHES "^-W(error=)?format")
      add_compile_options(${flag})
    endif()
  endforeach()
  foreach(flag IN LISTS ldflags)
    if(flag MATCHES "^-Wl,-z,")
      add_link_options(${flag})
    endif()
  endforeach()
endif()
