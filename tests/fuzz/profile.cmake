vigilor_fuzz(profile SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/profile_fuzz.cpp DEPS vigilor_paging_core)
