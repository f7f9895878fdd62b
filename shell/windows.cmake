# The three windows and the program. Built once the real backends, the pictures and the outline reader exist.
if(TARGET chompo_platform_real AND TARGET chompo_assets AND TARGET chompo_outline)
  add_library(chompo_shell STATIC
    ${CMAKE_CURRENT_LIST_DIR}/devicewindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/splashwindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aboutwindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zoom.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zoomedface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/deviceaccessible.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gamepad.cpp)
  target_include_directories(chompo_shell PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  # The gamepad uses SDL's game-controller support from the library the sound loads: its headers only.
  target_include_directories(chompo_shell PRIVATE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(chompo_shell
    PUBLIC chompo_engine chompo_face chompo_platform_real chompo_outline chompo_assets Qt6::Widgets)
  # The splash tells X11 window managers itself which functions its title bar offers.
  find_package(X11)
  if(TARGET X11::xcb)
    # A static library hands its links on to every program that uses it, in other folders too.
    set_target_properties(X11::xcb PROPERTIES IMPORTED_GLOBAL TRUE)
    target_link_libraries(chompo_shell PRIVATE X11::xcb)
    target_compile_definitions(chompo_shell PRIVATE CHOMPO_HAVE_XCB=1)
  endif()

  qt_add_executable(chompo ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  set_target_properties(chompo PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CHOMPO_RUN_DIR}
    WIN32_EXECUTABLE ON
    MACOSX_BUNDLE ON)
  target_link_libraries(chompo PRIVATE chompo_shell)
  if(TARGET chompo_run_folder)
    add_dependencies(chompo chompo_run_folder)
  endif()
endif()
