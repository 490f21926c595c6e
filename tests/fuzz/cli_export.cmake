vigilor_fuzz(cli_export SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/cli_export_fuzz.cpp
             DEPS vigilor_cli_core)
