# Start-up and highlight-move figures of the console against dialog on the same pty.
add_executable(pty_bench ${CMAKE_CURRENT_SOURCE_DIR}/pty_bench.cpp)
target_link_libraries(pty_bench PRIVATE util)
add_dependencies(bench_all pty_bench)
