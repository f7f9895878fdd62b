# The Debian changelog from the program's own what's-new text.
# cmake -DWHATSNEW=... -DOUT=changelog -DPACKAGE=... -DVERSION=... -DDATE=... -DMAINTAINER=... -P changelog.cmake
cmake_minimum_required(VERSION 3.21)
file(READ ${WHATSNEW} content)
# One list element a line; a ';' of the text would split a line, so it travels as a token.
string(REPLACE ";" "<semicolon>" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
list(POP_FRONT lines title underline)
string(REGEX MATCH "what's new in version ([^ ]+)$" _ "${title}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION OR NOT underline MATCHES "^=+$")
  message(FATAL_ERROR "${WHATSNEW} should open with \"what's new in version ${VERSION}\" and a line of '=': "
                      "found \"${title}\"")
endif()

set(entries "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  - (.*)")
    string(APPEND entries "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    [^ ]" AND entries)
    string(APPEND entries "${line}\n")
  elseif(NOT line MATCHES "^ *$")
    # Another shape would come out garbled: a new section or list style needs this script to learn it.
    message(FATAL_ERROR "${WHATSNEW}: cannot turn this line into a changelog entry: \"${line}\"")
  endif()
endforeach()
if(NOT entries)
  message(FATAL_ERROR "${WHATSNEW} lists no changes")
endif()

string(REPLACE "<semicolon>" ";" entries "${entries}")
file(WRITE ${OUT} "${PACKAGE} (${VERSION}) unstable; urgency=medium\n\n${entries}\n -- ${MAINTAINER}  ${DATE}\n")
