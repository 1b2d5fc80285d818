# The files an installation holds, relative to its prefix, sorted.
set(QMR_EXPECTED_INSTALLED_FILES
    bin/qmr
    bin/qmr-edit
    share/man/man1/qmr-edit.1
    share/man/man1/qmr.1)
