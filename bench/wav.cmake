# bench_wav measures against libsndfile when it is installed
# (apt-get install libsndfile1-dev); without it only the library's own
# figures are reported.
find_path(SNDFILE_INCLUDE_DIR sndfile.h)
find_library(SNDFILE_LIBRARY sndfile)
if(SNDFILE_INCLUDE_DIR AND SNDFILE_LIBRARY)
  target_compile_definitions(bench_${name} PRIVATE ZU_HAVE_SNDFILE)
  target_include_directories(bench_${name} PRIVATE ${SNDFILE_INCLUDE_DIR})
  target_link_libraries(bench_${name} PRIVATE ${SNDFILE_LIBRARY})
else()
  message(STATUS "libsndfile not found: bench_wav runs without its peer")
endif()
