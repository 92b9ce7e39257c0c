# Under GoogleTest a QtTest verification macro that fails only returns from the test, which then
# passes: tests and benchmarks wait with QTest::qWaitFor and assert with GoogleTest. Run as a test:
# cmake -DRIDODA_ROOT=<source dir> -P check_test_assertions.cmake
if(NOT RIDODA_ROOT)
  set(RIDODA_ROOT ${CMAKE_SOURCE_DIR})
endif()

set(faults)
foreach(folder tests bench)
  file(GLOB_RECURSE sources ${RIDODA_ROOT}/${folder}/*.cpp ${RIDODA_ROOT}/${folder}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} hits REGEX "(QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*)[ \t]*\\(")
    foreach(hit ${hits})
      file(RELATIVE_PATH relative ${RIDODA_ROOT} ${source})
      string(STRIP "${hit}" hit)
      string(REPLACE ";" "" hit "${hit}")
      list(APPEND faults "${relative}: ${hit}")
    endforeach()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " listing)
  message(FATAL_ERROR "QtTest verification macros cannot fail a GoogleTest test; use QTest::qWaitFor and a GoogleTest assertion:\n  ${listing}")
endif()
