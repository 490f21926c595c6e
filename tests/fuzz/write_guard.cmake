vigilor_fuzz(write_guard SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/write_guard_fuzz.cpp
             DEPS vigilor_paging_core)
