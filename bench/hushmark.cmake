# bench_hushmark drives the experiment's screen model and its parts, which
# live in the display-free library of apps/hushmark/ (built with the
# programs: ZU_APPS=ON).
function(zu_bench_hushmark target)
  zu_bench_needs(${target} hushmark_logic)
endfunction()
