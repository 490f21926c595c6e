vigilor_fuzz(grep_pattern SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/grep_pattern_fuzz.cpp
             DEPS vigilor_cli_core)
