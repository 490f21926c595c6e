vigilor_fuzz(cli_arguments SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/cli_arguments_fuzz.cpp
             DEPS vigilor_cli_core)
