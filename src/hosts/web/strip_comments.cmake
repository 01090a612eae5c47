# Copies one of the page's own files into the site without its comments,
# which are for whoever reads the source and would cost every first visit
# their bytes: whole-line // comments of JavaScript, /* */ of CSS and
# <!-- --> of HTML. Run with cmake -P:
#   -DIN=page.js -DOUT=site/page.js
file(READ "${IN}" text)
if(IN MATCHES "\\.js$")
  string(PREPEND text "\n")
  string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "^\n" "" text "${text}")
elseif(IN MATCHES "\\.css$")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/\n?" "" text "${text}")
elseif(IN MATCHES "\\.html$")
  string(REGEX REPLACE "<!--([^-]|-[^-])*-->\n?" "" text "${text}")
endif()
file(WRITE "${OUT}" "${text}")
