# SPDX-License-Identifier: GPL-3.0-or-later
# The keyring test talks to the session's Secret Service: it inherits DBUS_SESSION_BUS_ADDRESS
# from scripts/ctest-in-session.sh (dbus-run-session + an unlocked gnome-keyring) instead of the
# "disabled:" every other test gets. Its HOME is a throw-away folder of its own.
if(TEST TestKeyring)
  set_tests_properties(TestKeyring PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;HOME=${CMAKE_CURRENT_BINARY_DIR}/keyring-home")
endif()

# The program's start (command line, demo server, the windows' hand-over) lives in vortak_app.
foreach(name TestAccessibility TestAppStart TestLoginWindow TestSettingsDialog TestWindowsWindows)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE vortak_app)
  endif()
endforeach()

# The start test runs the program itself as a child process, and it runs in the keyring session of
# scripts/run-tests.sh (like the keyring test) to show that the demo leaves the keyring alone.
if(TARGET TestAppStart)
  add_dependencies(TestAppStart vortak)
  target_compile_definitions(TestAppStart PRIVATE VORTAK_PROGRAM="$<TARGET_FILE:vortak>"
    VORTAK_HEADLESS_PROGRAM="$<TARGET_FILE:vortak-headless>")
  set_tests_properties(TestAppStart PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;HOME=${CMAKE_CURRENT_BINARY_DIR}/appstart-home")
endif()

# vortak --stats is run as the user runs it, by both programs.
if(TARGET TestHistoryStats)
  add_dependencies(TestHistoryStats vortak vortak-headless)
  target_compile_definitions(TestHistoryStats PRIVATE VORTAK_PROGRAM="$<TARGET_FILE:vortak>"
    VORTAK_HEADLESS_PROGRAM="$<TARGET_FILE:vortak-headless>")
endif()

# The headless test runs the program itself with the command line of the systemd unit.
if(TARGET TestHeadless)
  target_link_libraries(TestHeadless PRIVATE vortak_app)
  add_dependencies(TestHeadless vortak vortak-headless)
  target_compile_definitions(TestHeadless PRIVATE VORTAK_EXECUTABLE="$<TARGET_FILE:vortak>"
    VORTAK_HEADLESS_EXECUTABLE="$<TARGET_FILE:vortak-headless>"
    VORTAK_UNIT_FILE="${PROJECT_BINARY_DIR}/data/vortak@.service")
endif()

# The tray test also reads the Windows icon that data/ makes beside the program's PNGs.
if(TARGET TestTrayIcon)
  add_dependencies(TestTrayIcon vortak-icons)
  target_compile_definitions(TestTrayIcon PRIVATE VORTAK_ICON_ICO="${VORTAK_ICON_ICO}")
endif()

# The name folding test compares with ICU's folding (found in CMakeLists.txt, on Linux only).
if(TARGET TestNameFolding)
  target_link_libraries(TestNameFolding PRIVATE ICU::uc)
endif()

# The desktop test's script starts its X server, openbox and trayer, and sets QT_QPA_PLATFORM=xcb.
# It also starts the program itself and reads the desktop entry that docks match its window by.
if(TARGET TestDesktopWindows)
  add_dependencies(TestDesktopWindows vortak)
  target_compile_definitions(TestDesktopWindows PRIVATE VORTAK_PROGRAM="$<TARGET_FILE:vortak>"
    VORTAK_DESKTOP_ENTRY="${PROJECT_SOURCE_DIR}/data/io.github.ostrel.Vortak.desktop")
endif()
if(TEST TestDesktopWindows)
  set_tests_properties(TestDesktopWindows PROPERTIES ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:;LC_ALL=C.UTF-8")
endif()

# The history test damages files, checks them and sets up other schema versions with SQLite itself.
if(TARGET TestHistoryStore)
  target_link_libraries(TestHistoryStore PRIVATE SQLite::SQLite3)
endif()

# The Windows test reads both programs' resources as Explorer does (the version library).
if(TARGET TestWindowsPlatform)
  add_dependencies(TestWindowsPlatform vortak vortak-headless)
  target_link_libraries(TestWindowsPlatform PRIVATE version)
  target_compile_definitions(TestWindowsPlatform PRIVATE VORTAK_PROGRAM="$<TARGET_FILE:vortak>"
    VORTAK_HEADLESS_PROGRAM="$<TARGET_FILE:vortak-headless>" VORTAK_VERSION="${PROJECT_VERSION}")
endif()

# The owners of the windows are Windows' own: on its platform, not offscreen (under Wine, on the
# virtual X server of scripts/windows/run-tests.sh).
if(TEST TestWindowsWindows)
  set_tests_properties(TestWindowsWindows PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=windows;DBUS_SESSION_BUS_ADDRESS=disabled:;LC_ALL=C.UTF-8")
endif()
# The control server's rows of the program itself: the password it prints, the one it stores.
if(TARGET TestWebServer)
  add_dependencies(TestWebServer vortak-headless)
  target_compile_definitions(TestWebServer PRIVATE VORTAK_HEADLESS_EXECUTABLE="$<TARGET_FILE:vortak-headless>")
endif()

# The service of several accounts: its accounts in this process (the start library), and the
# program itself for --status, the stop and the exit codes.
if(TARGET TestManyAccounts)
  target_link_libraries(TestManyAccounts PRIVATE vortak_start)
  add_dependencies(TestManyAccounts vortak-headless)
  target_compile_definitions(TestManyAccounts PRIVATE VORTAK_HEADLESS_EXECUTABLE="$<TARGET_FILE:vortak-headless>")
endif()
