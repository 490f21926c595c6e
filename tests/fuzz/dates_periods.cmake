vigilor_fuzz(dates_periods SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/dates_periods_fuzz.cpp
             DEPS vigilor_cli_core)
