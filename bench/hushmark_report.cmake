# bench_hushmark_report reads logs and writes tables with hushmark-report's
# library (built with the programs: ZU_APPS=ON).
function(zu_bench_hushmark_report target)
  zu_bench_needs(${target} hushmark_report_logic)
endfunction()
