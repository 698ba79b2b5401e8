# bench_wav measures against libsndfile when it is installed
# (apt-get install libsndfile1-dev); without it only the library's own
# figures are reported.
function(zu_bench_wav target)
  find_path(SNDFILE_INCLUDE_DIR sndfile.h)
  find_library(SNDFILE_LIBRARY sndfile)
  if(SNDFILE_INCLUDE_DIR AND SNDFILE_LIBRARY)
    target_compile_definitions(${target} PRIVATE ZU_HAVE_SNDFILE)
    target_include_directories(${target} PRIVATE ${SNDFILE_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${SNDFILE_LIBRARY})
  else()
    message(STATUS "libsndfile not found: ${target} runs without its peer")
  endif()
endfunction()
