# The benchmarks are linked without their debug sections, so their own objects need none. The tests
# keep line tables and function names, enough for a backtrace of a failed case; the libraries they
# link keep the product's full debug information. The tests' own code is compiled with the light
# optimisation: their time is spent in the libraries, and at -O2 their objects took a third of the
# build.
foreach(target ridoda_test_support test_core test_modules test_ui test_acceptance)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1> $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
endforeach()
get_property(ridoda_bench_targets DIRECTORY bench PROPERTY BUILDSYSTEM_TARGETS)
foreach(target ${ridoda_bench_targets})
  target_compile_options(${target} PRIVATE -g0)
endforeach()
