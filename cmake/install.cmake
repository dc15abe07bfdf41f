# Install rules: `cmake --install build --prefix PREFIX` (DESTDIR= stages it elsewhere) lays
# halvex3 out as a Linux program:
#   PREFIX/bin/halvex3                               the program
#   PREFIX/share/halvex3/                            music/, textures/, fonts/ (the data folder)
#   PREFIX/share/applications/halvex3.desktop        the menu entry
#   PREFIX/share/icons/hicolor/NxN/apps/halvex3.png  its icon, drawn from the show's leaf
#   PREFIX/share/man/man6/halvex3.6                  the manual page
#   PREFIX/share/doc/halvex3/copyright               what halvex3 and the font it carries are under
# The program finds its data through ../share/halvex3 from its own folder, so nothing of the
# prefix is compiled in and the installed tree works wherever it is moved.
include(GNUInstallDirs)

set(HALVEX_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
configure_file(${HALVEX_PACKAGING_DIR}/halvex3.6.in ${CMAKE_BINARY_DIR}/packaging/halvex3.6 @ONLY)

# The font's own terms, taken from the Debian package the font is copied from (its first
# paragraph after "Files: *"), so that they stay those of the file that is shipped.
file(READ ${HALVEX_FONT_LICENCE} font_copyright)
string(FIND "${font_copyright}" "\nFiles: *\n" font_start)
string(SUBSTRING "${font_copyright}" ${font_start} -1 font_copyright)
string(SUBSTRING "${font_copyright}" 10 -1 font_copyright)
string(FIND "${font_copyright}" "\n\n" font_end)
string(SUBSTRING "${font_copyright}" 0 ${font_end} HALVEX_FONT_COPYRIGHT)
string(REGEX REPLACE "[ \t]+\n" "\n" HALVEX_FONT_COPYRIGHT "${HALVEX_FONT_COPYRIGHT}")
configure_file(${HALVEX_PACKAGING_DIR}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)

install(TARGETS halvex3 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${HALVEX_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/halvex3)
install(FILES ${HALVEX_PACKAGING_DIR}/halvex3.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(DEFINED HALVEX_ICON_DIR)
  install(DIRECTORY ${HALVEX_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
install(FILES ${CMAKE_BINARY_DIR}/packaging/halvex3.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
