# bench_hushmark drives the experiment's screen model and its parts, which
# live in the display-free library of apps/hushmark/.
target_link_libraries(bench_${name} PRIVATE hushmark_logic)
