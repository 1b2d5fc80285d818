# Each manual page formats without a single warning at groff's strictest
# warning level: any output at all is a fault in the page.
# Inputs: GROFF, MAN_DIR.
file(GLOB PAGES ${MAN_DIR}/*.1)
if(NOT PAGES)
  message(FATAL_ERROR "no manual pages in ${MAN_DIR}")
endif()
foreach(page IN LISTS PAGES)
  execute_process(COMMAND ${GROFF} -ww -z -man ${page} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "${page}: groff status ${status}:\n${out}")
  endif()
endforeach()
