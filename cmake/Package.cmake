# Installation layout and the Debian package (`cpack -G DEB` in the build folder).
# The three programs go to /usr/bin; the desktop entry, the icon in the hicolor theme and
# the AppStream metainfo make the client show up in the desktop's menu and software
# centre. The Debian dependencies are computed from the linked libraries.
include(GNUInstallDirs)

set(drevan_packaged_programs drevan-lister drevan-cli drevan-recorder-sim)
foreach(program ${drevan_packaged_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(drevan_pkg ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${drevan_pkg}/hu.zemko.DrevanLister.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${drevan_pkg}/hu.zemko.DrevanLister.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${drevan_pkg}/drevan-lister.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${drevan_pkg}/icons/drevan-lister-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME drevan-lister.png)
endforeach()
# An administrator copies this to /etc/ZEMKO/registry.ini to declare a local recorder
# installation for every user of the machine; the package ships no such file itself,
# since its mere presence switches the client to the installation's folders.
install(FILES ${drevan_pkg}/registry.ini.example DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples RENAME registry.ini)
install(FILES ${drevan_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME drevan-lister)
set(CPACK_PACKAGE_VENDOR ZEMKO)
set(CPACK_PACKAGE_CONTACT "drevan-lister maintainers <drevan-lister@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of a telephone call recorder")
set(CPACK_PACKAGE_DESCRIPTION
    "Lists, filters and plays the calls a telephone call recorder logged, keeps a phone\n"
    "book and the lost calls, announces incoming calls and sets the device's modes. Works\n"
    "on-line over the recorder's TCP protocol or off-line on its data folders. Hungarian\n"
    "user interface. Also holds drevan-cli (the client's code without a window) and\n"
    "drevan-recorder-sim (a recorder server for demos and tests).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound server and the Wayland platform plugin are loaded at run time, so shlibdeps
# cannot see them; X11 and the sound back ends come with the Qt libraries it finds.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, qt6-wayland, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
# Only what the programs need: static libraries and tests are not installed anyway.
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
