vigilor_fuzz(cli_output SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/cli_output_fuzz.cpp
             DEPS vigilor_cli_core)
