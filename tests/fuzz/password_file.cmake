vigilor_fuzz(password_file SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/password_file_fuzz.cpp DEPS vigilor_password_core)
