vigilor_fuzz(help_file SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/help_file_fuzz.cpp DEPS vigilor_ui_core)
