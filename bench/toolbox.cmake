# bench_toolbox times the punctured and tail-biting decoders against IT++'s
# (libitpp-dev, installed by scripts/install-deps bench) on the same frames,
# IT++ compiled in a file of its own. Without IT++ only the library's own
# figures are reported.
function(zu_bench_toolbox target)
  find_path(ITPP_INCLUDE_DIR itpp/comm/punct_convcode.h)
  find_library(ITPP_LIBRARY itpp)
  if(ITPP_INCLUDE_DIR AND ITPP_LIBRARY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/toolbox_peer.cpp)
    target_compile_definitions(${target} PRIVATE ZU_HAVE_ITPP)
    target_include_directories(${target} PRIVATE ${ITPP_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${ITPP_LIBRARY})
  else()
    message(STATUS "IT++ not found: ${target} runs without its peer")
  endif()
endfunction()
