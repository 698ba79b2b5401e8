# bench_coding measures the Viterbi decoders against libfec's portable
# decoders of the same codes (libfec-dev) and VOLK's 8-bit K = 7 kernel
# (libvolk2-dev), both installed by scripts/install-deps bench; ber_compare
# runs libzu's and libfec's decoders on the same noisy frames. Without a
# peer only the library's own figures are reported.
function(zu_bench_coding target)
  find_path(FEC_INCLUDE_DIR fec.h)
  find_library(FEC_LIBRARY fec)
  find_path(VOLK_INCLUDE_DIR volk/volk.h)
  find_library(VOLK_LIBRARY volk)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/examples)
  if(VOLK_INCLUDE_DIR AND VOLK_LIBRARY)
    target_compile_definitions(${target} PRIVATE ZU_HAVE_VOLK)
    target_include_directories(${target} PRIVATE ${VOLK_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${VOLK_LIBRARY})
  else()
    message(STATUS "VOLK not found: ${target} runs without its K = 7 kernel")
  endif()
  if(FEC_INCLUDE_DIR AND FEC_LIBRARY)
    target_compile_definitions(${target} PRIVATE ZU_HAVE_FEC)
    target_include_directories(${target} PRIVATE ${FEC_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${FEC_LIBRARY})
    # ber_compare decodes bersim's own frames (its simulation unit).
    if(TARGET bersim_logic)
      add_executable(ber_compare ${CMAKE_CURRENT_SOURCE_DIR}/ber_compare.cpp)
      target_include_directories(ber_compare PRIVATE ${FEC_INCLUDE_DIR})
      target_link_libraries(ber_compare PRIVATE bersim_logic ${FEC_LIBRARY})
    endif()
  else()
    message(STATUS "libfec not found: ${target} runs without its peer, ber_compare is not built")
  endif()
endfunction()
