# Warnings for our own code; sanitizer and fuzzer switches.
add_compile_options(-Wall -Wextra)

if(VQ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz targets need clang's libFuzzer. A fuzz build configures the whole tree but only the target
# vq_fuzzers (every fuzzer and what it links) needs to be built.
if(VQ_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VQ_FUZZ needs clang (CC=clang CXX=clang++)")
endif()
if(VQ_FUZZ)
  add_custom_target(vq_fuzzers)
endif()

# vq_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable registered with CTest as a single test.
function(vq_add_test)
  cmake_parse_arguments(T "" "NAME;WORKING_DIRECTORY" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    VQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VQ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()

# vq_add_fuzzer(NAME name SOURCES ... LIBS ...)
# A libFuzzer target, run for a few seconds as a test of the fuzz build (ctest -L fuzz).
function(vq_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT VQ_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 5)
  endif()
  add_executable(${F_NAME} EXCLUDE_FROM_ALL ${F_SOURCES})
  add_dependencies(vq_fuzzers ${F_NAME})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${F_NAME} COMMAND ${F_NAME} -max_total_time=${F_SECONDS} -rss_limit_mb=2048 ${corpus})
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, so each module owns its own build file.
macro(vq_add_subdirectories)
  file(GLOB _vq_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _vq_children)
  foreach(_vq_child IN LISTS _vq_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_vq_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_vq_child}/CMakeLists.txt)
      add_subdirectory(${_vq_child})
    endif()
  endforeach()
endmacro()

# The system folders the driver installs into. They are absolute, as CUPS looks only there;
# DESTDIR is honoured for staged installs. Declared here so that every folder sees them.
set(VQ_CUPS_SERVERBIN "/usr/lib/cups" CACHE PATH "CUPS server binary folder (cups-config --serverbin)")
set(VQ_PPD_DIR "/usr/share/ppd/velmora" CACHE PATH "Folder of the driver's PPD files")
set(VQ_SYSCONF_DIR "/etc/velmora" CACHE PATH "Folder of the driver's configuration")
