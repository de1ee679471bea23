# The layers, proved by the build (cmake -P, run as a build step of hubapp):
#  1. No file under NO_GL_DIRS includes a GL, EGL or SDL header: the app and
#     the engine's core draw through the Renderer interface only.
#  2. The app's include path (APP_INCLUDES, hubapp's include directories as
#     the compiler gets them) reaches no header under HIDDEN_ROOTS (the
#     renderer's, the JVM host's and the desktop host's include roots). Each
#     header is preprocessed with the app's include path and must either not
#     be found or be found elsewhere. A header of each root must be found
#     with the root added to the app's path, so that a broken probe cannot
#     pass.
# Inputs: CXX, APP_INCLUDES, NO_GL_DIRS, HIDDEN_ROOTS, WORK_DIR, STAMP.
cmake_minimum_required(VERSION 3.25)

set(failures "")

# 1. Backend headers named in the sources.
set(backend_include "^[ \t]*#[ \t]*include[ \t]*[<\"](GLES[0-9]*/|GL/|EGL/|KHR/|SDL2?/|SDL[._])")
foreach(dir IN LISTS NO_GL_DIRS)
  file(GLOB_RECURSE files "${dir}/*.h" "${dir}/*.hpp" "${dir}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "${backend_include}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      list(APPEND failures "${f}: includes a backend header (${line})")
    endforeach()
  endforeach()
endforeach()

# 2. Headers of the hidden roots, seen through the app's include path.
set(app_flags "")
foreach(dir IN LISTS APP_INCLUDES)
  list(APPEND app_flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK_DIR}")

# Preprocesses `#include "name"`; sets found to the file it resolved to ("" if none).
function(resolve name flags out_var)
  set(probe "${WORK_DIR}/probe.cpp")
  file(WRITE "${probe}" "#include \"${name}\"\n")
  execute_process(COMMAND "${CXX}" -std=c++17 -E ${flags} "${probe}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(found "")
  if(rc EQUAL 0)
    # The first line marker after the probe's own names the included file.
    string(REGEX MATCH "# 1 \"([^\"]*${name})\"" marker "${out}")
    set(found "${CMAKE_MATCH_1}")
    if(found STREQUAL "")
      set(found "?")
    endif()
  elseif(NOT err MATCHES "(No such file|file not found)")
    message(FATAL_ERROR "layer check: the probe for ${name} failed otherwise:\n${err}")
  endif()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

foreach(root IN LISTS HIDDEN_ROOTS)
  file(GLOB_RECURSE headers RELATIVE "${root}" "${root}/*.h")
  if(NOT headers)
    continue()
  endif()
  set(probe_works FALSE)
  foreach(h IN LISTS headers)
    resolve("${h}" "-I${root};${app_flags}" found)
    if(found STREQUAL "${root}/${h}")
      set(probe_works TRUE)
      break()
    endif()
  endforeach()
  if(NOT probe_works)
    message(FATAL_ERROR "layer check: no header of ${root} is found with the root added to the app's path")
  endif()
  foreach(h IN LISTS headers)
    resolve("${h}" "${app_flags}" found)
    if(found STREQUAL "${root}/${h}" OR found STREQUAL "?")
      list(APPEND failures "the app's include path reaches ${root}/${h}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "layer check failed:\n  ${text}")
endif()
file(TOUCH "${STAMP}")
