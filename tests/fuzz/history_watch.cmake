vigilor_fuzz(history_watch SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/history_watch_fuzz.cpp
             DEPS vigilor_history_core)
