# The text files that go beside cubenet.exe, in the zip and in the
# installer's folder, made from the sources' own so that they name what the
# folder holds: the user's README of data/windows/, LICENSE with the notes on
# what is built into the .exe, the font's notice, and mingw-w64's copyright.
# Sets `texts` to SOURCE=NAME pairs, for the rules that write them out as
# text files that Notepad opens.
set(text_sources ${CMAKE_CURRENT_BINARY_DIR}/text-sources)
set(here ${PROJECT_SOURCE_DIR}/data/windows)
configure_file(${here}/README.txt ${text_sources}/README.txt @ONLY)

# LICENSE up to its notes on the sources, which name files of the source
# tree; the notes for the folder take their place.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(FIND "${license}" "\nThe embedded font glyphs" notes_at)
if(notes_at LESS 0)
  message(FATAL_ERROR "LICENSE has no notes on the embedded font glyphs to replace")
endif()
string(SUBSTRING "${license}" 0 ${notes_at} license)
file(READ ${here}/third-party.txt notes)
file(WRITE ${text_sources}/LICENSE.txt "${license}\n${notes}")

file(READ ${PROJECT_SOURCE_DIR}/tools/fonts/SHINONOME-NOTICE notice)
string(REPLACE "embedded in src/screen/font_glyphs.cpp" "built into cubenet.exe" folder_notice
               "${notice}")
if(folder_notice STREQUAL notice)
  message(FATAL_ERROR "tools/fonts/SHINONOME-NOTICE no longer names the glyphs' source file")
endif()
file(WRITE ${text_sources}/SHINONOME-NOTICE.txt "${folder_notice}")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
             ${here}/third-party.txt ${PROJECT_SOURCE_DIR}/tools/fonts/SHINONOME-NOTICE)
set(texts
    "${text_sources}/LICENSE.txt=LICENSE.txt"
    "${text_sources}/README.txt=README.txt"
    "${text_sources}/SHINONOME-NOTICE.txt=SHINONOME-NOTICE.txt"
    "${CUBENET_MINGW_COPYRIGHT}=MINGW-W64-COPYRIGHT.txt")
