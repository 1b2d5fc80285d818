# Installs the build tree into a fresh prefix, then builds and runs a user's
# project outside the tree against it: through the CMake package (qmr::records)
# and, where pkg-config is installed, through qmr.pc. The program linked
# through the package must not reach for signals, the terminal or the
# environment. Then the installed archive is linked whole, every object of it,
# into a shared object and into a program: nothing of qmr may be left
# undefined, and nothing it needs may be a signal, terminal, environment,
# file-opening or thread call.
# Inputs: BUILD_DIR, WORK_DIR, SOURCE_DIR (the consumer project), GENERATOR,
# CXX, CXX_FLAGS (the flags the library was built with that a user must share,
# e.g. the sanitizers), NM, PKG_CONFIG (may be empty).
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The CMake package.
set(build ${WORK_DIR}/build)
run("configuring the consumer" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=Release)
run("building the consumer" ${CMAKE_COMMAND} --build ${build})
run("the consumer" ${build}/consumer)
message(STATUS "CMake package: ${output}")

# What a binary linked with the library leaves to the system: nothing of
# qmr, and nothing of the terminal, the signals, the environment, file
# opening or output, or threads.
function(check_undefined binary)
  run("nm -u ${binary}" ${NM} -u -C ${binary})
  string(REPLACE "\n" ";" undefined "${output}")
  foreach(line IN LISTS undefined)
    if(line MATCHES "U (qmr::.*)$")
      message(FATAL_ERROR "${binary} leaves ${CMAKE_MATCH_1} undefined:\n${output}")
    endif()
    if(line MATCHES "U (sigaction|signal|sigprocmask|pthread_sigmask|raise|kill|tcsetattr|tcgetattr|tcgetpgrp|isatty|ioctl|getenv|secure_getenv|open|open64|openat|creat|fopen|fopen64|write|pthread_create|poll)(@.*)?$")
      message(FATAL_ERROR "${binary} links ${CMAKE_MATCH_1}:\n${output}")
    endif()
  endforeach()
endfunction()
check_undefined(${build}/consumer)

# The whole archive: position-independent, so it goes into a shared object,
# and complete, so that every object of it links.
file(GLOB_RECURSE archive ${prefix}/*/libqmr-records.a)
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
run("linking the whole archive into a shared object" ${CXX} ${flags} -shared -o ${WORK_DIR}/libwhole.so
    -Wl,--whole-archive ${archive} -Wl,--no-whole-archive -Wl,--no-undefined)
check_undefined(${WORK_DIR}/libwhole.so)
file(WRITE ${WORK_DIR}/empty_main.cpp "int main() { return 0; }\n")
run("linking the whole archive into a program" ${CXX} ${flags} ${WORK_DIR}/empty_main.cpp -o ${WORK_DIR}/whole
    -Wl,--whole-archive ${archive} -Wl,--no-whole-archive)
run("the program with the whole archive" ${WORK_DIR}/whole)
check_undefined(${WORK_DIR}/whole)

# pkg-config, whose flags alone must give the C++20 mode the header needs.
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} "")
  file(GLOB_RECURSE pc_files ${prefix}/*/qmr.pc)
  list(LENGTH pc_files count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one qmr.pc under ${prefix}, found: ${pc_files}")
  endif()
  get_filename_component(pc_dir ${pc_files} DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  run("pkg-config --cflags" ${PKG_CONFIG} --cflags qmr)
  string(STRIP "${output}" cflags)
  run("pkg-config --libs" ${PKG_CONFIG} --libs qmr)
  string(STRIP "${output}" libs)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
  run("compiling the consumer through pkg-config" ${CXX} ${flags} ${cflags}
      ${SOURCE_DIR}/consumer.cpp -o ${WORK_DIR}/consumer-pc ${libs})
  run("the consumer built through pkg-config" ${WORK_DIR}/consumer-pc)
  message(STATUS "pkg-config: ${output}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
