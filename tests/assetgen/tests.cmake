# The music test reads the generated track back with libvorbisfile.
target_link_libraries(halvex_tests PRIVATE PkgConfig::VORBISFILE)
