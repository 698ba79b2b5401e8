# turbo_ber_peer runs libzu's turbo decoder and IT++'s (libitpp-dev,
# installed by scripts/install-deps bench) on the same frames of the LTE
# code; without IT++ it is not built. bench_turbo itself needs no peer.
function(zu_bench_turbo target)
  find_path(ITPP_INCLUDE_DIR itpp/comm/turbo.h)
  find_library(ITPP_LIBRARY itpp)
  if(ITPP_INCLUDE_DIR AND ITPP_LIBRARY)
    add_executable(turbo_ber_peer ${CMAKE_CURRENT_SOURCE_DIR}/turbo_ber_peer.cpp)
    target_include_directories(turbo_ber_peer PRIVATE ${ITPP_INCLUDE_DIR})
    target_link_libraries(turbo_ber_peer PRIVATE zu ${ITPP_LIBRARY})
  else()
    message(STATUS "IT++ not found: turbo_ber_peer is not built")
  endif()
endfunction()
