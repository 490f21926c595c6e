vigilor_fuzz(site_config SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/site_config_fuzz.cpp DEPS vigilor_siteconfig_core)
