cmake_minimum_required(VERSION 3.22)
# Runs a table generator and compares what it writes with the committed
# table, byte for byte. Called by CTest with GENERATOR, TABLE and OUTPUT.
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${TABLE} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${TABLE} differs from what ${GENERATOR} writes (now in ${OUTPUT})")
endif()
