# The layer rule as a build step and a test: qor_layercheck reads the layer
# table of docs/architecture.md and fails on any include against it. The
# step runs on every build (it reads a few hundred files in milliseconds).
add_executable(qor_layercheck ${PROJECT_SOURCE_DIR}/cmake/layercheck.cpp)
target_link_libraries(qor_layercheck PRIVATE qor_options)
add_custom_target(layer_rule ALL
  COMMAND qor_layercheck ${PROJECT_SOURCE_DIR}
  COMMENT "Checking the layer rule"
  VERBATIM)
add_test(NAME LayerRule COMMAND qor_layercheck ${PROJECT_SOURCE_DIR})
add_test(NAME LayerRuleCatches
  COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:qor_layercheck> -DTABLE=${PROJECT_SOURCE_DIR}/docs/architecture.md
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layercheck-order -P ${PROJECT_SOURCE_DIR}/cmake/layercheck_test.cmake)
