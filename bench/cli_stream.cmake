# vigilor-report's streamed outputs against a floor walker in C that writes the same bytes
# (bench/cli_stream.sh runs both).
add_executable(list_floor ${CMAKE_CURRENT_SOURCE_DIR}/list_floor.c)
add_dependencies(bench_all list_floor vigilor-report mkdemo_history mkdemo_site)
