# bench_coding measures the Viterbi decoder against libfec's portable
# decoder of the same code (libfec-dev, installed by scripts/install-deps
# bench); ber_compare runs both decoders on the same noisy frames. Without
# libfec only the library's own figures are reported.
find_path(FEC_INCLUDE_DIR fec.h)
find_library(FEC_LIBRARY fec)
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/examples)
if(FEC_INCLUDE_DIR AND FEC_LIBRARY)
  target_compile_definitions(bench_${name} PRIVATE ZU_HAVE_FEC)
  target_include_directories(bench_${name} PRIVATE ${FEC_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/examples)
  target_link_libraries(bench_${name} PRIVATE ${FEC_LIBRARY})
  add_executable(ber_compare ${CMAKE_CURRENT_SOURCE_DIR}/ber_compare.cpp)
  target_include_directories(ber_compare PRIVATE ${FEC_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/examples)
  target_link_libraries(ber_compare PRIVATE zu ${FEC_LIBRARY})
else()
  message(STATUS "libfec not found: bench_coding runs without its peer, ber_compare is not built")
endif()
