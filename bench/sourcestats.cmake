# bench_sourcestats counts the divergences the fit evaluates by wrapping the
# library's divergence routine (see the head of sourcestats_bench.cpp).
function(zu_bench_sourcestats target)
  target_link_options(${target} PRIVATE -Wl,--wrap=vec_distance_kullback_leibler)
endfunction()
