# The triangulation tests compare against qhull's Delaunay triangulation (reentrant API).
target_link_libraries(halvex_tests PRIVATE qhull_r)
