# What the benchmark scripts of bench/ share; each sources it (scripts/run_benchmarks.sh runs
# every other *.sh here, not this one).

# median <NUMBERS: the middle one of the numbers on standard input, one a line, in numeric order
# (of an even count, the lower of the two in the middle).
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
