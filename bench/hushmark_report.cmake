# bench_hushmark_report reads logs and writes tables with hushmark-report's
# library.
target_link_libraries(bench_${name} PRIVATE hushmark_report_logic)
