# Most of a file's compile time goes to the Qt, JSON and test framework headers and to the templates
# they instantiate: compiled in batches, each batch reads and instantiates them once. A name of one
# file's anonymous namespace is seen by the next files of its batch, so file-local names must differ
# between the files of one folder. Off for a quick rebuild of one file while working on it.
option(RIDODA_UNITY_BUILD "Compile the libraries and the tests in batches of files" ON)

# CMake's own batches name each file by its absolute path, which differs in every clone and would
# keep a second clone of the same commit from finding its objects in the compiler cache; these name
# it from the source folder, which every target has on its include path.
function(ridoda_unity_batches target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(text)
  set(count 0)
  set(index 0)
  foreach(source ${sources} "")
    if(source)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      get_source_file_property(alone ${source} DIRECTORY ${source_dir} SKIP_UNITY_BUILD_INCLUSION)
      if(alone)
        continue()
      endif()
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      string(APPEND text "#include \"${relative}\"\n")
      set_source_files_properties(${source} DIRECTORY ${source_dir} PROPERTIES HEADER_FILE_ONLY ON)
      math(EXPR count "${count} + 1")
    endif()
    if(count EQUAL size OR (NOT source AND count GREATER 0))
      set(batch ${binary_dir}/${target}_batches/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
      target_sources(${target} PRIVATE ${batch})
      set_source_files_properties(${batch} DIRECTORY ${source_dir} PROPERTIES SKIP_AUTOGEN ON)
      set(text)
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
endfunction()

if(RIDODA_UNITY_BUILD)
  # These see Qt's private headers through their own options.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/window/close_requests.cpp PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/window_system_events.cpp DIRECTORY tests
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  # The sync tests each name their own helpers and aliases as the others do (json, s, a scoped
  # environment), and two delivery tests share their table helpers' names: compiled one by one. The
  # refresh tests include the code moc writes for their own file.
  file(GLOB ridoda_alone_tests ${CMAKE_SOURCE_DIR}/tests/core/test_sync_*.cpp)
  list(APPEND ridoda_alone_tests ${CMAKE_SOURCE_DIR}/tests/core/test_http_client.cpp
    ${CMAKE_SOURCE_DIR}/tests/modules/test_repair_delivery.cpp
    ${CMAKE_SOURCE_DIR}/tests/modules/test_service_delivery.cpp
    ${CMAKE_SOURCE_DIR}/tests/ui/test_refresh.cpp)
  set_source_files_properties(${ridoda_alone_tests} DIRECTORY tests PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  foreach(target ridoda_core ridoda_modules ridoda_ui ridoda_cloud_standin_lib ridoda_test_support
      test_core test_modules test_ui test_acceptance)
    ridoda_unity_batches(${target} 16)
  endforeach()
  # GCC takes every file of a batch but the first for a header, whose classes should not derive from
  # a class of an anonymous namespace; in a batch of tests that is each test's fixture.
  foreach(target test_core test_modules test_ui test_acceptance)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endif()
