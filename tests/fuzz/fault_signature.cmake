vigilor_fuzz(fault_signature SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/fault_signature_fuzz.cpp
             DEPS vigilor_history_core)
