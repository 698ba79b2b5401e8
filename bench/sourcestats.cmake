# bench_sourcestats counts the divergences the fit evaluates by wrapping the
# library's divergence routine (see the head of sourcestats_bench.cpp).
target_link_options(bench_${name} PRIVATE -Wl,--wrap=vec_distance_kullback_leibler)
