# The qmr package: the static library qmr::records and its header
# <qmr/records.h>. Nothing else of qmr is a library.
include(${CMAKE_CURRENT_LIST_DIR}/qmrTargets.cmake)
