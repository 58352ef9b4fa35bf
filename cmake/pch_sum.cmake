# Writes the checksum that ccache hashes for a precompiled header in place of the header's own
# bytes (pch_external_checksum). Those bytes name the folders of the tree that built it, so they
# differ between two clones of one commit; what went into the header does not: the compiler and
# flags it was built with (RECIPE, a file, with the tree's folders TOP and BUILD taken out) and
# the headers it reads: every file below the folders HEADERS, or, given the compiler CXX and the
# header's source SOURCE, the files the compiler reports that source reading.
# Usage: cmake -DOUT=<file.pch.sum> -DRECIPE=<file> -DTOP=<dir> -DBUILD=<dir>
#              (-DHEADERS=<dirs> | -DCXX=<compiler> -DSOURCE=<header>) -P
file(READ "${RECIPE}" recipe)
string(REPLACE "${BUILD}" "<build>" recipe "${recipe}")
string(REPLACE "${TOP}" "<top>" recipe "${recipe}")
set(inputs "${recipe}")
foreach(dir IN LISTS HEADERS)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${dir}/*")
  list(SORT files)
  foreach(f IN LISTS files)
    file(SHA256 "${f}" digest)
    string(APPEND inputs "${f} ${digest}\n")
  endforeach()
endforeach()
if(CXX)
  execute_process(COMMAND ${CXX} -std=c++20 -x c++-header -M -MT pch "${SOURCE}"
                  OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not list the headers of ${SOURCE}")
  endif()
  string(REGEX REPLACE "\\\\\n" " " listed "${listed}")
  string(REGEX REPLACE "^pch:" "" listed "${listed}")
  separate_arguments(files UNIX_COMMAND "${listed}")
  list(REMOVE_ITEM files "${SOURCE}")
  list(SORT files)
  foreach(f IN LISTS files)
    file(SHA256 "${f}" digest)
    string(APPEND inputs "${f} ${digest}\n")
  endforeach()
endif()
string(SHA256 sum "${inputs}")
file(WRITE "${OUT}" "${sum}\n")
