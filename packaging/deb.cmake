# The Debian package, made from a Release build by cpack -G DEB: everything cmake --install puts
# in place, below /usr. Its dependencies are the packages of the shared libraries the programs
# link, found by dpkg-shlibdeps (dpkg-dev), so that apt-get install ./qlm_*.deb pulls them, and
# libarchive's, which the programs load when they first read an archive of another format than
# ARC and so shlibdeps cannot see: libarchive13 on Debian 12, libarchive13t64 on Debian 13 (which
# also provides the old name). 3.4.0 is the first with every function the reader takes (RAR5).
set(QLM_PACKAGE_MAINTAINER "Quillmere host tools team <qlm@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qlm)
set(CPACK_PACKAGE_VENDOR "Quillmere host tools")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file-area and user editors for a bulletin-board host")
set(CPACK_PACKAGE_DESCRIPTION "\
qlmfe edits a Quillmere host's file areas and their directories, qlmue its user file.
qlmtool runs their reports, the catalog, the ARC archive commands and the area upkeep
in batch, with an example systemd timer for the nightly upkeep. They work on the host's
own data files, with the DOS drives mapped to Linux directories.")
set(CPACK_PACKAGE_CONTACT "${QLM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QLM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13t64 | libarchive13 (>= 3.4.0)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
