# The Debian package (cpack -G DEB, scripts/package): the installed tree with the shared-library
# dependencies found by dpkg-shlibdeps, plus what no binary names (the SVG icon engine).
set(CPACK_PACKAGE_NAME qtmutil)
set(CPACK_PACKAGE_VENDOR "QTMUtil developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration, diagnostics and monitoring of QTM-502K measuring modules")
set(CPACK_PACKAGE_DESCRIPTION "QTMUtil configures the QTM-502K 1-Wire to Modbus RTU measuring module and its
channels over a serial port, reads its counters and bus diagnostics, replaces its firmware,
monitors live values, and saves and prints .utl configurations. With qtmutil-cli for scripts and
qtm-sim, a virtual module.")
set(CPACK_PACKAGE_CONTACT "QTMUtil developers <qtmutil@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
