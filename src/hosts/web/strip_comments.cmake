# Copies one of the page's own files into the site without its comments,
# which are for whoever reads the source and would cost every first visit
# their bytes: whole-line // comments of JavaScript, /* */ of CSS and
# <!-- --> of HTML. Run with cmake -P:
#   -DIN=page.js -DOUT=site/page.js
# or included, for strip_comments(FILE VARIABLE) on a file's text.
function(strip_comments file variable)
  set(text "${${variable}}")
  if(file MATCHES "\\.js$")
    string(PREPEND text "\n")
    string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "^\n" "" text "${text}")
  elseif(file MATCHES "\\.css$")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/\n?" "" text "${text}")
  elseif(file MATCHES "\\.html$")
    string(REGEX REPLACE "<!--([^-]|-[^-])*-->\n?" "" text "${text}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ "${IN}" text)
  strip_comments("${IN}" text)
  file(WRITE "${OUT}" "${text}")
endif()
