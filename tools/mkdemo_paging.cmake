# Demo VGPAGE.INI: modem settings and a few pagers with their on-call days.
add_executable(mkdemo_paging ${CMAKE_CURRENT_SOURCE_DIR}/mkdemo_paging.cpp)
target_link_libraries(mkdemo_paging PRIVATE vigilor_paging_core)
add_dependencies(tools_all mkdemo_paging)
