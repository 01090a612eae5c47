# For a build whose programs do not run on the build machine (Windows,
# the browser): the tools of tools/ built on their own with the build
# machine's compiler, at build time. For each tool, CUBENET_TOOL_<name> is
# the program to run and CUBENET_TOOL_DEPENDS_<name> what a custom command
# that runs it depends on, as the native build sets them for its own.
# With CUBENET_HOST_TOOLS_DIR, the tools that another build of the same
# source built already (its host-tools/), as windows_builds_alike gives its
# builds: they still run in this build.
include(ExternalProject)
set(CUBENET_HOST_CXX c++ CACHE STRING
    "The build machine's C++ compiler, for the tools that run at build and test time")
set(CUBENET_HOST_TOOLS_DIR "" CACHE PATH
    "The tools of tools/ built already by another build of this source, instead of building them")
set(host_tools_dir "${CMAKE_BINARY_DIR}/host-tools")
set(host_tools cubenet_render_icon cubenet_render_ico cubenet_render_line)
if(CUBENET_TESTS)
  list(APPEND host_tools cubenet_e2e_render)
endif()
if(CUBENET_HOST_TOOLS_DIR)
  foreach(tool IN LISTS host_tools)
    if(NOT EXISTS "${CUBENET_HOST_TOOLS_DIR}/${tool}")
      message(FATAL_ERROR "CUBENET_HOST_TOOLS_DIR has no ${tool}")
    endif()
    set(CUBENET_TOOL_${tool} "${CUBENET_HOST_TOOLS_DIR}/${tool}")
    set(CUBENET_TOOL_DEPENDS_${tool} "${CUBENET_HOST_TOOLS_DIR}/${tool}")
  endforeach()
  return()
endif()
set(byproducts "")
foreach(tool IN LISTS host_tools)
  list(APPEND byproducts "${host_tools_dir}/${tool}")
  set(CUBENET_TOOL_${tool} "${host_tools_dir}/${tool}")
  set(CUBENET_TOOL_DEPENDS_${tool} cubenet_host_tools "${host_tools_dir}/${tool}")
endforeach()
set(host_werror OFF)
if(CUBENET_WERROR)
  set(host_werror ON)
endif()
set(host_render OFF)
if(CUBENET_TESTS)
  set(host_render ON)
endif()
ExternalProject_Add(cubenet_host_tools
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/tools"
  BINARY_DIR "${host_tools_dir}"
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${CUBENET_HOST_CXX} -DCMAKE_BUILD_TYPE=Release
             -DCUBENET_WERROR=${host_werror} -DCUBENET_E2E_RENDER=${host_render}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${byproducts}
  INSTALL_COMMAND "")
