# VGPAGE.INI load (one parse against a scan per key) and save (one write against key by key).
add_executable(paging_bench ${CMAKE_CURRENT_SOURCE_DIR}/paging_bench.cpp
                            ${CMAKE_SOURCE_DIR}/tests/paging/key_by_key_save.cpp)
target_link_libraries(paging_bench PRIVATE vigilor_paging_core benchmark::benchmark)
add_dependencies(bench_all paging_bench)
