# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (scripts/build-deb.sh). dpkg-shlibdeps finds the libraries the executable links;
# what Qt and QtKeychain load only at run time is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortak)
set(CPACK_PACKAGE_VENDOR Ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VORTAK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client that plays the browser game Turyaga for its player")
set(CPACK_PACKAGE_DESCRIPTION "Vortak keeps several accounts of the prison game Turyaga, does the daily
routine and the urgent tasks on a timer, walks the prison missions, fights
bosses from a queue and serves all in-game friends at once. It runs as a
desktop program with a tray icon, or without windows as a systemd user
service (vortak@.service), one per account.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/ostrel/vortak")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The xcb/wayland platform plugins, the Secret Service library QtKeychain opens, qtbase_ru.qm; the
# control server's library (dpkg-shlibdeps finds it too: named here so that it stays named).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libsecret-1-0, qt6-translations-l10n, libmicrohttpd12")
# Without a Secret Service daemon the keys are sealed in a file instead: it works, a keyring is better.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
