# Fails when a parameterised test prints its case as raw bytes ("40-byte
# object <50-EE ...>"), which says nothing in a failure or in `ctest -N`:
# such a case wants a PrintTo. Reads the test lists that gtest_discover_tests
# wrote at build time (so a cross build runs nothing here).
# Input: DIR, the build's tests/ folder.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE lists "${DIR}/*_tests.cmake")
if(NOT lists)
  message(FATAL_ERROR "no test lists under ${DIR}: build the tests first")
endif()
set(unreadable "")
foreach(list IN LISTS lists)
  file(STRINGS "${list}" lines REGEX "^add_test\\(.*GetParam\\(\\) = .*-byte object <")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^add_test\\(\\[=\\[([^ ]*).*" "\\1" name "${line}")
    list(APPEND unreadable "${name}")
  endforeach()
endforeach()
if(unreadable)
  list(JOIN unreadable "\n  " text)
  message(FATAL_ERROR "these cases print as bytes (give their type a PrintTo):\n  ${text}")
endif()
