# The layout of src/: the include order of its folders, and where system and GL headers may
# be included. Read from the sources, so it needs no build.
add_test(NAME IncludeOrder
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_include_order.cmake)
# The check itself refuses each kind of broken rule on planted trees, and passes a sound one.
add_test(NAME IncludeOrderRefusesBadIncludes
  COMMAND ${CMAKE_COMMAND} -DCHECKER=${CMAKE_CURRENT_LIST_DIR}/check_include_order.cmake
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/include-order-cases
          -P ${CMAKE_CURRENT_LIST_DIR}/include_order_cases.cmake)
# The show draws only through the drawing layer: no OpenGL outside render/draw/ and platform/.
add_test(NAME DrawingLayerOnly
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_drawing_layer.cmake)
# The check refuses each way of reaching OpenGL on planted trees, and passes a sound one.
add_test(NAME DrawingLayerOnlyRefusesGlCalls
  COMMAND ${CMAKE_COMMAND} -DCHECKER=${CMAKE_CURRENT_LIST_DIR}/check_drawing_layer.cmake
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/drawing-layer-cases
          -P ${CMAKE_CURRENT_LIST_DIR}/drawing_layer_cases.cmake)
