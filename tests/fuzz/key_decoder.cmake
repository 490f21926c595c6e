vigilor_fuzz(key_decoder SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/key_decoder_fuzz.cpp DEPS vigilor_ui_core)
