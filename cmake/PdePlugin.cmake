# vq_add_pde_plugin(NAME <target> VARIANT features|account SOURCES ...
#                   [LIBS ...] [OUTPUT_NAME <file name without suffix>])
#
# One print-dialog plug-in: a MODULE library (no "lib" prefix) that the dialog loads with dlopen.
# The plug-in compiles its own copy of the shared dialog framework into the variant's inline
# namespace, so two plug-ins in one dialog never share a class or a global:
#   features  vq_pde_controls_sources          VQ_PDE_NS=PDFFeaturesVQMacPDFpfPDFww
#   account   vq_pde_controls_account_sources  VQ_PDE_NS=PDFAccountVQMacPDFpfPDFww
# Everything is built with hidden visibility; the sources mark the entry point VqPdeFactory
# (vq/host/panel.h) visible, and that is the only symbol a plug-in exports: a version script
# makes every other symbol local, since template instantiations of the standard library and of
# other headers that declare default visibility would otherwise still be exported. The static
# libraries it links are private copies (--exclude-libs), and unresolved symbols fail the link
# (--no-undefined) instead of failing later at dlopen. LIBS are linked PRIVATE.
set(VQ_PDE_PLUGIN_EXPORTS ${CMAKE_BINARY_DIR}/vq_pde_plugin.map)
file(CONFIGURE OUTPUT ${VQ_PDE_PLUGIN_EXPORTS} CONTENT "{\n  global: VqPdeFactory;\n  local: *;\n};\n")

function(vq_add_pde_plugin)
  cmake_parse_arguments(P "" "NAME;VARIANT;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vq_add_pde_plugin: unknown arguments: ${P_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT P_NAME OR NOT P_SOURCES)
    message(FATAL_ERROR "vq_add_pde_plugin: NAME and SOURCES are required")
  endif()
  if(P_VARIANT STREQUAL "features")
    set(ns PDFFeaturesVQMacPDFpfPDFww)
    set(shared vq_pde_controls_sources)
  elseif(P_VARIANT STREQUAL "account")
    set(ns PDFAccountVQMacPDFpfPDFww)
    set(shared vq_pde_controls_account_sources)
  else()
    message(FATAL_ERROR
      "vq_add_pde_plugin(${P_NAME}): VARIANT must be features or account, not '${P_VARIANT}'")
  endif()

  add_library(${P_NAME} MODULE ${P_SOURCES})
  target_link_libraries(${P_NAME} PRIVATE ${shared} ${P_LIBS})
  target_compile_definitions(${P_NAME} PRIVATE VQ_PDE_NS=${ns})
  set_target_properties(${P_NAME} PROPERTIES PREFIX ""
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(P_OUTPUT_NAME)
    set_target_properties(${P_NAME} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME})
  endif()
  # libcups marks its PPD API deprecated; only that warning is silenced.
  target_compile_options(${P_NAME} PRIVATE -Wno-deprecated-declarations)
  target_link_options(${P_NAME} PRIVATE -Wl,--exclude-libs,ALL
    -Wl,--version-script=${VQ_PDE_PLUGIN_EXPORTS})
  set_property(TARGET ${P_NAME} APPEND PROPERTY LINK_DEPENDS ${VQ_PDE_PLUGIN_EXPORTS})
  # clang does not link its sanitizer runtime into shared objects (the host executable brings it),
  # so a clang sanitizer build leaves __asan_* undefined on purpose.
  if(NOT (VQ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${P_NAME} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
