vigilor_fuzz(dos_path SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/dos_path_fuzz.cpp DEPS vigilor_platform)
