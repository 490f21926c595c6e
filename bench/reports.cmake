# Reports: the forward walk against a walk from the start for every entry, a report over every
# entry of the history benchmark file against one listing walk of it, and the report's growth
# from 2,000 to 10,000 entries.
vigilor_history_benchmark(reports_bench reports_bench.cpp vigilor_reports_core)
