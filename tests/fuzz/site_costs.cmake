vigilor_fuzz(site_costs SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/site_costs_fuzz.cpp
             DEPS vigilor_cli_core)
