# vigilor-report's streamed outputs against floor walkers in C that write the same bytes
# (bench/cli_stream.sh runs them): list_floor formats as a careful program would, true_floor does
# the least work that gives the bytes, reading a record at a time or in 1 MiB blocks.
add_executable(list_floor ${CMAKE_CURRENT_SOURCE_DIR}/list_floor.c)
add_executable(true_floor ${CMAKE_CURRENT_SOURCE_DIR}/true_floor.c)
add_dependencies(bench_all list_floor true_floor vigilor-report mkdemo_history mkdemo_site)
# bench/availability_periods.sh uses list_floor's measuring helper too.
target_link_libraries(true_floor PRIVATE m)
