# The history list's find, filter, newest-first order and ABEND Groups over 100,000 entries, its
# memory per entry, and what the busy notice's progress costs the listing walk.
add_executable(browser_bench ${CMAKE_CURRENT_SOURCE_DIR}/browser_bench.cpp)
target_link_libraries(browser_bench PRIVATE vigilor_history vigilor_reports_core benchmark::benchmark)
target_compile_definitions(browser_bench PRIVATE
  VIGILOR_BENCH_DATA="${CMAKE_CURRENT_BINARY_DIR}"
  VIGILOR_MKDEMO_HISTORY="$<TARGET_FILE:mkdemo_history>")
add_dependencies(browser_bench mkdemo_history)
add_dependencies(bench_all browser_bench)
