# Installs the build tree into a fresh prefix: exactly the two programs, their
# manual pages and the records library's files arrive, and the installed
# programs run from there (the library's own check is check_library_consumer).
# Inputs: BUILD_DIR, WORK_DIR, VERSION, BUILD_TYPE.
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
if(NOT installed STREQUAL QMR_EXPECTED_INSTALLED_FILES)
  message(FATAL_ERROR "installed files:\n  ${installed}\nexpected:\n  ${QMR_EXPECTED_INSTALLED_FILES}")
endif()

# The README's qmr-edit example, answered by the installed program.
file(WRITE ${WORK_DIR}/requests "D 8 3FB999999999999A 0 20 0 0\nE 4 3F800001 15 1 6 0 0 0x80000001 0x0\n")
execute_process(COMMAND ${prefix}/bin/qmr-edit INPUT_FILE ${WORK_DIR}/requests
                RESULT_VARIABLE status OUTPUT_VARIABLE answers ERROR_VARIABLE err)
set(expected_answers "0 0 0 10000000000000000555\n0 \"   1.000000E+00\"\n")
if(NOT status EQUAL 0 OR NOT answers STREQUAL expected_answers)
  message(FATAL_ERROR "installed qmr-edit: status ${status}, answers:\n${answers}${err}")
endif()

execute_process(COMMAND ${prefix}/bin/qmr --version WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE version ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT version STREQUAL "qmr ${VERSION}\n")
  message(FATAL_ERROR "installed qmr --version: status ${status}, output:\n${version}${err}")
endif()

# The installed qmr lost its debugging data but what the traceback reads:
# a failure's traceback still names qmr's routines with their lines and
# source files.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TROV_FMT_RECL=-1 ${prefix}/bin/qmr WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 99 OR NOT err MATCHES "\nqmr +[0-9A-F]+  qmr::[^\n]* [0-9]+  [a-z_]+\\.cpp")
  message(FATAL_ERROR "installed qmr's traceback without routines and lines: status ${status}:\n${err}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
