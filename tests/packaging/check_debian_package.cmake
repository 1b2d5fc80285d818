# Builds the Debian package from the build tree and checks what it holds:
# the installed files under /usr, its name and version, and, where lintian is
# given, that lintian finds no error or warning (the tags the package answers
# for are overridden, with their reasons, in packaging/debian).
# Inputs: BUILD_DIR, WORK_DIR, VERSION, BUILD_TYPE, CPACK, DPKG_DEB, LINTIAN
# (may be empty).
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed (${status}):\n${out}")
endif()
file(GLOB packages ${WORK_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK_DIR}, found: ${packages}\n${out}")
endif()

execute_process(COMMAND ${DPKG_DEB} -c ${packages} RESULT_VARIABLE status OUTPUT_VARIABLE listing
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -c failed (${status}): ${err}")
endif()
# Lines of regular files start with "-"; the path is the last word.
set(files "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^-.* \\./usr/(.*)$")
    list(APPEND files ${CMAKE_MATCH_1})
  elseif(line MATCHES "^-")
    message(FATAL_ERROR "a file outside /usr in the package:\n${listing}")
  endif()
endforeach()
list(SORT files)
if(NOT files STREQUAL QMR_EXPECTED_PACKAGE_FILES)
  message(FATAL_ERROR "package files:\n${listing}\nexpected under ./usr/: ${QMR_EXPECTED_PACKAGE_FILES}")
endif()

execute_process(COMMAND ${DPKG_DEB} -f ${packages} Package Version RESULT_VARIABLE status
                OUTPUT_VARIABLE fields ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT fields STREQUAL "Package: qmr\nVersion: ${VERSION}-1\n")
  message(FATAL_ERROR "package control fields (${status}):\n${fields}${err}")
endif()

if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --fail-on error,warning ${packages}
                  RESULT_VARIABLE status OUTPUT_VARIABLE tags ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lintian (${status}):\n${tags}${err}")
  endif()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
