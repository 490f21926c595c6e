# The help file, built from its readable source as part of the build.
add_executable(mkhelp ${CMAKE_CURRENT_SOURCE_DIR}/mkhelp.cpp)
target_link_libraries(mkhelp PRIVATE vigilor_platform)
set(help_source ${CMAKE_CURRENT_SOURCE_DIR}/help/vigilor_help.txt)
set(help_file ${CMAKE_CURRENT_BINARY_DIR}/VIGILOR.HLP)
# The topics the code names: the build fails when they and the help source disagree.
file(GLOB help_topic_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/help_topics.h)
add_custom_command(OUTPUT ${help_file}
  COMMAND mkhelp ${help_source} ${help_file} ${help_topic_headers}
  DEPENDS mkhelp ${help_source} ${help_topic_headers}
  COMMENT "Building VIGILOR.HLP")
add_custom_target(vigilor_help ALL DEPENDS ${help_file})
add_dependencies(tools_all vigilor_help)
install(FILES ${help_file} DESTINATION share/vigilor)
