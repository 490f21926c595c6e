# The history browser's listing walk against a one-pread-per-record baseline.
add_executable(history_bench ${CMAKE_CURRENT_SOURCE_DIR}/history_bench.cpp)
target_link_libraries(history_bench PRIVATE vigilor_history_core benchmark::benchmark)
target_compile_definitions(history_bench PRIVATE
  VIGILOR_BENCH_DATA="${CMAKE_CURRENT_BINARY_DIR}"
  VIGILOR_MKDEMO_HISTORY="$<TARGET_FILE:mkdemo_history>")
add_dependencies(history_bench mkdemo_history)
add_dependencies(bench_all history_bench)
