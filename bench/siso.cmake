# bench_siso measures the soft-in soft-out decoder beside IT++'s decoder of
# recursive systematic codes (Rec_Syst_Conv_Code::log_decode, libitpp-dev,
# installed by scripts/install-deps bench) on the same frames. Without IT++
# only the library's own figures are reported.
function(zu_bench_siso target)
  find_path(ITPP_INCLUDE_DIR itpp/comm/rec_syst_conv_code.h)
  find_library(ITPP_LIBRARY itpp)
  if(ITPP_INCLUDE_DIR AND ITPP_LIBRARY)
    target_compile_definitions(${target} PRIVATE ZU_HAVE_ITPP)
    target_include_directories(${target} SYSTEM PRIVATE ${ITPP_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${ITPP_LIBRARY})
  else()
    message(STATUS "IT++ not found: ${target} runs without its peer")
  endif()
endfunction()
