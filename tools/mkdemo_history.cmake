# The demo ABEND.HST, and the large history files of the benchmarks.
add_executable(mkdemo_history ${CMAKE_CURRENT_SOURCE_DIR}/mkdemo_history.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/mkdemo_history_screens.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/mkdemo_history_edit.cpp)
target_link_libraries(mkdemo_history PRIVATE vigilor_history_core)
add_dependencies(tools_all mkdemo_history)
