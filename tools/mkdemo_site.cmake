# Demo site files: VIGILOR.CFG and VIGILOR.CST from the record layouts.
add_executable(mkdemo_site ${CMAKE_CURRENT_SOURCE_DIR}/mkdemo_site.cpp)
target_link_libraries(mkdemo_site PRIVATE vigilor_siteconfig_core vigilor_costs_core)
add_dependencies(tools_all mkdemo_site)
