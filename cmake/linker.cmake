# The tests and each benchmark link every library with its debug info: the first of these linkers
# that the compiler can use links them in a fraction of the time of the default one.
include(CheckLinkerFlag)
foreach(linker mold lld gold)
  check_linker_flag(CXX -fuse-ld=${linker} RIDODA_LINKER_${linker})
  if(RIDODA_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()
