vigilor_fuzz(cost_file SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/cost_file_fuzz.cpp DEPS vigilor_costs_core)
