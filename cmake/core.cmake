# The warnings that every target is built with, and the program's portable
# core: the puzzle, the drawing surface and the portable host code. The
# program's build includes it, and so does the build of the tools that run
# on the build machine (tools/CMakeLists.txt), so that both compile the same
# sources the same way.
set(cubenet_root "${CMAKE_CURRENT_LIST_DIR}/..")

add_library(cubenet_warnings INTERFACE)
target_compile_options(cubenet_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                       -Wno-sign-conversion $<$<BOOL:${CUBENET_WERROR}>:-Werror>)
# The browser's standard library has its coroutines in <experimental/coroutine>
# alone (screen/coroutine.h), which its compiler warns of.
if(EMSCRIPTEN)
  target_compile_options(cubenet_warnings INTERFACE -Wno-deprecated-experimental-coroutine)
endif()
if(CUBENET_SANITIZE)
  target_compile_options(cubenet_warnings INTERFACE -fsanitize=address,undefined
                         -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(cubenet_warnings INTERFACE -fsanitize=address,undefined)
endif()

# Pure C++: no SDL, no window system.
add_library(cubenet_core STATIC
  "${cubenet_root}/src/screen/surface.cpp"
  "${cubenet_root}/src/screen/font.cpp"
  "${cubenet_root}/src/screen/font_glyphs.cpp"
  "${cubenet_root}/src/screen/icon.cpp"
  "${cubenet_root}/src/screen/scaling.cpp"
  "${cubenet_root}/src/screen/scripted_screen.cpp"
  "${cubenet_root}/src/flow/cube_view.cpp"
  "${cubenet_root}/src/flow/puzzle.cpp"
  "${cubenet_root}/src/flow/feedback.cpp"
  "${cubenet_root}/src/flow/explore.cpp"
  "${cubenet_root}/src/flow/explore_draw.cpp"
  "${cubenet_root}/src/flow/folding.cpp"
  "${cubenet_root}/src/flow/folding_draw.cpp"
  "${cubenet_root}/src/flow/replay.cpp"
  "${cubenet_root}/src/cube/cube.cpp"
  "${cubenet_root}/src/cube/clicks.cpp"
  "${cubenet_root}/src/problems/nets.cpp"
  "${cubenet_root}/src/problems/answers.cpp"
  "${cubenet_root}/src/unfold/unfold.cpp"
  "${cubenet_root}/src/unfold/fold.cpp"
  "${cubenet_root}/src/hosts/run.cpp"
  "${cubenet_root}/src/hosts/command_line.cpp"
  "${cubenet_root}/src/hosts/out_of_memory.cpp"
  "${cubenet_root}/src/hosts/focus.cpp"
  "${cubenet_root}/src/hosts/touch.cpp"
  "${cubenet_root}/src/hosts/host_screen.cpp")
target_include_directories(cubenet_core PUBLIC "${cubenet_root}/src")
target_link_libraries(cubenet_core PRIVATE cubenet_warnings)
if(CUBENET_SANITIZE)
  target_link_libraries(cubenet_core PUBLIC cubenet_warnings)
endif()
