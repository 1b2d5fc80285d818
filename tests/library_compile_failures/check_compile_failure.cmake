# Compiles SOURCE with CXX and FLAGS against INCLUDE_DIR; fails unless the
# compiler refuses it with output matching EXPECTED (so a refusal for some
# other reason does not pass).
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${CXX} ${flags} -fsyntax-only -I${INCLUDE_DIR} ${SOURCE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled; it must not")
endif()
if(NOT out MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${SOURCE} failed without the expected message /${EXPECTED}/:\n${out}")
endif()
