# One case of the seam test: builds TARGET in the build tree BUILD and fails
# unless that went as EXPECT says: "builds", or a regular expression that the
# failed build's output matches.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${TARGET} TIMEOUT 120
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(EXPECT STREQUAL "builds")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build, and did not:\n${output}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${TARGET} should not build, and did:\n${output}")
elseif(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "${TARGET} failed to build, but not with \"${EXPECT}\":\n${output}")
else()
  message(STATUS "${TARGET} failed to build, as it should: ${CMAKE_MATCH_0}")
endif()
