vigilor_fuzz(typed_search SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/typed_search_fuzz.cpp
             DEPS vigilor_ui vigilor_platform)
