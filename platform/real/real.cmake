# The real backends: Qt timers and host, SDL2_mixer sound, QSettings store.
add_library(chompo_platform_real STATIC
  ${CMAKE_CURRENT_LIST_DIR}/qttimers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdlsound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qthost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qsettingsstore.cpp)
target_include_directories(chompo_platform_real PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The mixer target alone leaves SDL_Init unresolved: SDL2 goes next to it.
target_link_libraries(chompo_platform_real
  PUBLIC chompo_platform Qt6::Core Qt6::Gui Qt6::Widgets SDL2::SDL2 SDL2_mixer::SDL2_mixer)
