# The history browser's listing walk against a one-pread-per-record baseline.
vigilor_history_benchmark(history_bench history_bench.cpp vigilor_history_core)
# Opening the ABEND message of the first and the last entry through the view code, without a
# terminal, at 100,000 and 1,000,000 entries.
vigilor_history_benchmark(history_views_bench history_bench_views.cpp vigilor_history)
