# The program's version comes from project() alone.
set_property(SOURCE platform/run/version.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS GRIDFALL_VERSION="${PROJECT_VERSION}")
if(TARGET gridfall_tests)
  target_compile_definitions(gridfall_tests PRIVATE GRIDFALL_VERSION_EXPECTED="${PROJECT_VERSION}")
endif()
