# Writes the site's page, index.html, whole in itself for its first paint:
# without its comments, with its style written into it (page.css, without
# comments) in place of @PAGE_STYLE@, the picture of each line that it
# carries (@LINE_NAME@ for text/NAME.png) as a data: address, and in place
# of @STYLE_DIGESTS@ the policy's sources for its <style> elements, each by
# the SHA-256 of its text. A browser shows such a page as soon as it has it,
# with no other file to wait for. Run with cmake -P:
#   -DIN=index.html -DCSS=page.css -DSTRIP=strip_comments.cmake
#   -DLINES=folder of the pictures -DOUT=site/index.html

cmake_minimum_required(VERSION 3.25)
include("${STRIP}")

# Base64 of bytes given as hexadecimal digits.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" n)
  set(text "")
  set(i 0)
  while(i LESS n)
    string(SUBSTRING "${hex}" ${i} 6 chunk)
    string(LENGTH "${chunk}" digits)
    math(EXPR bytes "${digits} / 2")
    while(digits LESS 6)
      string(APPEND chunk "0")
      math(EXPR digits "${digits} + 1")
    endwhile()
    math(EXPR value "0x${chunk}")
    set(k 0)
    foreach(shift 18 12 6 0)
      if(k GREATER bytes)
        string(APPEND text "=")
      else()
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 c)
        string(APPEND text "${c}")
      endif()
      math(EXPR k "${k} + 1")
    endforeach()
    math(EXPR i "${i} + 6")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${IN}" page)
strip_comments("${IN}" page)
file(READ "${CSS}" style)
strip_comments("${CSS}" style)
string(STRIP "${style}" style)
string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")

string(REGEX MATCHALL "@LINE_[a-z]+@" lines "${page}")
list(REMOVE_DUPLICATES lines)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^@LINE_([a-z]+)@$" "\\1" name "${line}")
  file(READ "${LINES}/${name}.png" hex HEX)
  hex_to_base64("${hex}" picture)
  string(REPLACE "${line}" "data:image/png;base64,${picture}" page "${page}")
endforeach()

# The style's text holds semicolons, which a CMake list would split at: the
# elements are found one after another instead.
set(digests "")
set(rest "${page}")
while(TRUE)
  string(FIND "${rest}" "<style>" start)
  if(start LESS 0)
    break()
  endif()
  math(EXPR start "${start} + 7")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "</style>" end)
  string(SUBSTRING "${rest}" 0 ${end} text)
  string(SHA256 hex "${text}")
  hex_to_base64("${hex}" digest)
  string(APPEND digests " 'sha256-${digest}'")
endwhile()
string(STRIP "${digests}" digests)
string(REPLACE "@STYLE_DIGESTS@" "${digests}" page "${page}")

if(page MATCHES "@[A-Z_a-z]+@")
  message(FATAL_ERROR "${IN}: ${CMAKE_MATCH_0} is left in the page")
endif()
file(WRITE "${OUT}" "${page}")
