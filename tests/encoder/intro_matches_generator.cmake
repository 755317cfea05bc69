# The built-in intro, decoded by `flictool frames`, must give back exactly the frames its
# generator renders. Run by CTest with GENERATOR, FLICTOOL, FLI, SMALL_FONT, LARGE_FONT and WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${GENERATOR} --raw --small-font ${SMALL_FONT} --large-font ${LARGE_FONT} ${WORK}/generated.raw
  RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "intro_generator --raw failed: ${status}")
endif()
execute_process(COMMAND ${FLICTOOL} frames ${FLI} ${WORK}/decoded --raw RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "flictool frames failed: ${status}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/generated.raw ${WORK}/decoded/frames.raw
  RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "the decoded intro differs from the generator's frames")
endif()
file(REMOVE_RECURSE ${WORK})
