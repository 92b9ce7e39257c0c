# Keeps the layers looking down: core/ and config/ include nothing from modules/ or ui/, and
# modules/ includes nothing from ui/ nor names the main window. Run at configure time and as a
# test: cmake -DRIDODA_ROOT=<source dir> -P check_layers.cmake
if(NOT RIDODA_ROOT)
  set(RIDODA_ROOT ${CMAKE_SOURCE_DIR})
endif()

function(ridoda_check_layer folder forbidden_regex)
  file(GLOB_RECURSE sources ${RIDODA_ROOT}/${folder}/*.cpp ${RIDODA_ROOT}/${folder}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} hits REGEX "${forbidden_regex}")
    foreach(hit ${hits})
      file(RELATIVE_PATH relative ${RIDODA_ROOT} ${source})
      string(STRIP "${hit}" hit)
      list(APPEND ridoda_layer_faults "${relative}: ${hit}")
    endforeach()
  endforeach()
  set(ridoda_layer_faults ${ridoda_layer_faults} PARENT_SCOPE)
endfunction()

set(ridoda_layer_faults)
ridoda_check_layer(config "^[ \t]*#[ \t]*include[ \t]*[\"<](modules|ui)/")
ridoda_check_layer(core "^[ \t]*#[ \t]*include[ \t]*[\"<](modules|ui)/")
ridoda_check_layer(modules "^[ \t]*#[ \t]*include[ \t]*[\"<]ui/|ZivazezEdovaRaz")
if(ridoda_layer_faults)
  list(JOIN ridoda_layer_faults "\n  " listing)
  message(FATAL_ERROR "A lower layer reaches up (core/ sees neither modules/ nor ui/, modules/ never sees ui/):\n  ${listing}")
endif()
