# The compiler's and linker's hardening, for everything built here, by
# default: what a distribution's package gets from its own flags, every
# other build gets too. Included by the top CMakeLists.
#   - stack protector (strong) and _FORTIFY_SOURCE=2 where the build
#     optimises (the checks need the optimiser's sizes);
#   - on Linux: position-independent executables, stack clash protection,
#     full RELRO with immediate binding, and control-flow protection on
#     x86-64;
#   - on Windows (mingw-w64): the stack protector's and FORTIFY's runtime,
#     libssp, linked into the .exe with everything else; the .exe's
#     ASLR (DYNAMIC_BASE, HIGH_ENTROPY_VA) and DEP (NX_COMPAT) are
#     binutils' defaults.
# Under the sanitizers and in the fuzz build, _FORTIFY_SOURCE is left out:
# its checked copies of the C library's functions hide the calls from
# AddressSanitizer.
option(CUBENET_HARDENING "Build with the compiler's and linker's hardening flags" ON)
if(NOT CUBENET_HARDENING OR EMSCRIPTEN)
  return()
endif()

add_compile_options(-fstack-protector-strong)
string(FIND "${CMAKE_CXX_FLAGS}" "_FORTIFY_SOURCE" fortify_given)
if(NOT CUBENET_SANITIZE AND NOT CUBENET_FUZZ AND fortify_given LESS 0)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

if(WIN32)
  # Brings in libssp, static as every library of the .exe is (-static).
  add_link_options(-fstack-protector-strong)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  add_compile_options(-fcf-protection)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
