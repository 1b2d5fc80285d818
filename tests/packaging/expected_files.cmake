# The files an installation holds, relative to its prefix, sorted. The
# exported targets' file is named after the build type (BUILD_TYPE).
string(TOLOWER "${BUILD_TYPE}" qmr_config)
if(qmr_config STREQUAL "")
  set(qmr_config noconfig)
endif()
set(QMR_EXPECTED_INSTALLED_FILES
    bin/qmr
    bin/qmr-edit
    include/qmr/detail/descriptor_pairing.h
    include/qmr/detail/format_compiler.h
    include/qmr/detail/plain_format.h
    include/qmr/read.h
    include/qmr/records.h
    include/qmr/version.h
    lib/cmake/qmr/qmrConfig.cmake
    lib/cmake/qmr/qmrConfigVersion.cmake
    lib/cmake/qmr/qmrTargets-${qmr_config}.cmake
    lib/cmake/qmr/qmrTargets.cmake
    lib/libqmr-records.a
    lib/pkgconfig/qmr.pc
    share/man/man1/qmr-edit.1.gz
    share/man/man1/qmr.1.gz)
# The Debian package holds these as well.
set(QMR_EXPECTED_PACKAGE_FILES ${QMR_EXPECTED_INSTALLED_FILES}
    share/doc/qmr/changelog.Debian.gz
    share/doc/qmr/copyright
    share/lintian/overrides/qmr)
list(SORT QMR_EXPECTED_PACKAGE_FILES)
