# The same source builds the same cubenet.exe, byte for byte, wherever and
# whenever it is built, so that a school's hash rule (AppLocker, WDAC) that
# allows one build allows them all. Included by the top CMakeLists, before
# any target.
#   - No time stamp in the PE header: the linker's default writes the time
#     of the link into its TimeDateStamp (and so into its CheckSum); with
#     --no-insert-timestamp it is 0, as Windows does not need it.
#   - The source and build folders' paths, which the debug information and
#     __FILE__ would hold, written as "." and "build" (the build folder's
#     map comes last, so that it wins for a build folder inside the source).
# What the Windows Installer package needs for the same is in
# data/windows/build_msi.cmake.
if(NOT WIN32)
  return()
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                    "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
add_link_options(-Wl,--no-insert-timestamp)
