# Reads the table of programs (programs.txt at the root) into variables that every folder's
# build reads:
#   PROGRAMS                       the programs, in the table's order
#   PROGRAM_<program>_FOLDER       its folder
#   PROGRAM_<program>_SECTION      games or utils
#   PROGRAM_<program>_MANUAL       the section of its manual page, or empty for none
#   PROGRAM_<program>_DESKTOP      ON when it has a menu entry
#   PROGRAM_<program>_PAGE         the title of its page in the web edition, or empty for none
#   PROGRAM_<program>_SCREEN       the name of that page's screen
set(PROGRAM_TABLE ${CMAKE_SOURCE_DIR}/programs.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROGRAM_TABLE})

set(PROGRAMS)
file(STRINGS ${PROGRAM_TABLE} program_table_lines)
foreach(line IN LISTS program_table_lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  string(REPLACE "|" ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 7)
    message(FATAL_ERROR "programs.txt: a line of ${count} columns, not 7: ${line}")
  endif()
  list(TRANSFORM fields STRIP)
  list(GET fields 0 program)
  list(GET fields 1 folder)
  list(GET fields 2 section)
  list(GET fields 3 manual)
  list(GET fields 4 desktop)
  list(GET fields 5 page)
  list(GET fields 6 screen)
  if(NOT program MATCHES "^[A-Za-z0-9_]+$" OR NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}
     OR NOT section MATCHES "^(games|utils)$" OR NOT manual MATCHES "^([1-9]|-)$"
     OR NOT desktop MATCHES "^(yes|no)$")
    message(FATAL_ERROR "programs.txt: a line not of the table's form: ${line}")
  endif()
  list(APPEND PROGRAMS ${program})
  set(PROGRAM_${program}_FOLDER ${folder})
  set(PROGRAM_${program}_SECTION ${section})
  set(PROGRAM_${program}_MANUAL "")
  if(NOT manual STREQUAL "-")
    set(PROGRAM_${program}_MANUAL ${manual})
  endif()
  set(PROGRAM_${program}_DESKTOP OFF)
  if(desktop STREQUAL "yes")
    set(PROGRAM_${program}_DESKTOP ON)
  endif()
  set(PROGRAM_${program}_PAGE "")
  set(PROGRAM_${program}_SCREEN "")
  if(NOT page STREQUAL "-")
    set(PROGRAM_${program}_PAGE "${page}")
    set(PROGRAM_${program}_SCREEN "${screen}")
  endif()
endforeach()

# The program a folder builds, in `out`.
function(program_of_folder folder out)
  foreach(program IN LISTS PROGRAMS)
    if(PROGRAM_${program}_FOLDER STREQUAL folder)
      set(${out} ${program} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "programs.txt names no program in ${folder}/")
endfunction()

# The programs of one section (games or utils), in `out`.
function(programs_of_section section out)
  set(found)
  foreach(program IN LISTS PROGRAMS)
    if(PROGRAM_${program}_SECTION STREQUAL section)
      list(APPEND found ${program})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
