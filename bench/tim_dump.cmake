# bench_tim_dump times hushmark's text dump, from the display-free library of
# apps/hushmark/.
target_link_libraries(bench_${name} PRIVATE hushmark_logic)
