# Reports: the forward walk against a walk from the start for every entry, and a report over
# every entry of the history benchmark file against one listing walk of it.
add_executable(reports_bench ${CMAKE_CURRENT_SOURCE_DIR}/reports_bench.cpp)
target_link_libraries(reports_bench PRIVATE vigilor_reports_core benchmark::benchmark)
target_compile_definitions(reports_bench PRIVATE
  VIGILOR_BENCH_DATA="${CMAKE_CURRENT_BINARY_DIR}"
  VIGILOR_MKDEMO_HISTORY="$<TARGET_FILE:mkdemo_history>")
add_dependencies(reports_bench mkdemo_history)
add_dependencies(bench_all reports_bench)
