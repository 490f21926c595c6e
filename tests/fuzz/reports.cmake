vigilor_fuzz(reports SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/reports_fuzz.cpp
             DEPS vigilor_reports_core)
