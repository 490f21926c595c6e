vigilor_fuzz(history SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/history_fuzz.cpp DEPS vigilor_history_core)
