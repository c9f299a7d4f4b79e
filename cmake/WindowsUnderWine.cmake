# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's programs and tests run here under Wine: CTest starts each through a script
# that gives Wine the folders of the cross-built libraries and of mingw-w64's runtime.
set(VORTAK_WINDOWS_DEPS "" CACHE PATH "The cross-built Windows libraries (scripts/windows/build-deps.sh)")
set(VORTAK_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine CACHE PATH "The Wine prefix the tests run in")

set(dll_dirs ${VORTAK_WINDOWS_DEPS}/bin)
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE found
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(dir ${found} DIRECTORY)
  list(APPEND dll_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES dll_dirs)
set(VORTAK_WINE_PATH "")
foreach(dir IN LISTS dll_dirs)
  string(REPLACE "/" "\\" windows_dir "Z:${dir}")
  string(APPEND VORTAK_WINE_PATH "${windows_dir};")
endforeach()
set(VORTAK_WINDOWS_DLL_DIRS ${dll_dirs})

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)

# Qt's Russian translations beside the program and the tests, where the Windows build looks first.
find_file(VORTAK_QTBASE_RU qtbase_ru.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
foreach(dir src tests)
  file(COPY ${VORTAK_QTBASE_RU} DESTINATION ${PROJECT_BINARY_DIR}/${dir}/translations)
endforeach()
