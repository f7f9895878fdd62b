add_library(chompo_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/devicewindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/faceart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewsettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgetstyle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deviceaccessible.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splashwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aboutwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keylistwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boxlabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linklabel.h
  ${CMAKE_CURRENT_LIST_DIR}/program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/suspendedgame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/captionstrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datafolders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platformstart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textviewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zoom.cpp)
target_include_directories(chompo_shell PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(chompo_shell
  PUBLIC chompo_engine chompo_face chompo_input chompo_platform_real chompo_outline chompo_assets Qt6::Widgets)
# The window system part tells X11 window managers itself which functions the splash's title bar offers.
find_package(X11)
if(TARGET X11::xcb)
  # A static library hands its links on to every program that uses it, in other folders too.
  set_target_properties(X11::xcb PROPERTIES IMPORTED_GLOBAL TRUE)
  target_link_libraries(chompo_shell PRIVATE X11::xcb)
  target_compile_definitions(chompo_shell PRIVATE CHOMPO_HAVE_XCB=1)
endif()
# Where an installed program finds its data, relative to its own folder (a prefix that moves keeps working):
# from bin, or from games as the Debian package has it.
file(RELATIVE_PATH chompo_data_from_bin
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CHOMPO_DATADIR})
file(RELATIVE_PATH chompo_data_from_games
  ${CMAKE_INSTALL_PREFIX}/${CHOMPO_GAMES_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CHOMPO_GAMES_DATADIR})
target_compile_definitions(chompo_shell PUBLIC CHOMPO_DATA_FROM_BIN="${chompo_data_from_bin}"
                                               CHOMPO_DATA_FROM_GAMES="${chompo_data_from_games}")

# The command line, apart so that it can be tested without a window.
add_library(chompo_commandline STATIC ${CMAKE_CURRENT_LIST_DIR}/commandline.cpp)
target_include_directories(chompo_commandline PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(chompo_commandline PUBLIC Qt6::Core)
target_compile_definitions(chompo_commandline PRIVATE CHOMPO_VERSION="${PROJECT_VERSION}")

qt_add_executable(chompo ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set_target_properties(chompo PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CHOMPO_RUN_DIR}
  WIN32_EXECUTABLE ON
  MACOSX_BUNDLE ON)
target_link_libraries(chompo PRIVATE chompo_shell chompo_commandline)
target_compile_definitions(chompo PRIVATE CHOMPO_APP_ID="${CHOMPO_APP_ID}")
add_dependencies(chompo chompo_run_folder)
