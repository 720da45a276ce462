# qorv_plugin_part_objects(<target> <sources...>): a part's sources built as an OBJECT
# library that joins qorvPluginS, so the part's tests can link the same objects (the
# plug-in itself hides everything it does not export).
function(qorv_plugin_part_objects target)
  add_library(${target} OBJECT ${ARGN})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_definitions(${target} PRIVATE QORV_BUILDING_qorvPluginS)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ostrel21 harrowserver qorvenvs platform)
  target_sources(qorvPluginS PRIVATE $<TARGET_OBJECTS:${target}>)
endfunction()
