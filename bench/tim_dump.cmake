# bench_tim_dump times hushmark's text dump, from the display-free library of
# apps/hushmark/ (built with the programs: ZU_APPS=ON).
function(zu_bench_tim_dump target)
  zu_bench_needs(${target} hushmark_logic)
endfunction()
