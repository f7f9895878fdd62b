# The real backends: Qt timers and host, sound on our own server stream or SDL2, the settings file and the
# registry store.
add_library(chompo_platform_real STATIC
  ${CMAKE_CURRENT_LIST_DIR}/qttimers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtimelibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdlapi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/channelmix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputrules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdloutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixedsound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wavclip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regularfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filereplace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qthost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/steadyclock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registrystore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/userstore.cpp)
# The calls each operating system makes its own way (the top folder chooses the file).
target_sources(chompo_platform_real PRIVATE ${CHOMPO_SYSTEM_SOURCE})
# Our own stream to the sound server is PulseAudio's; on Windows the sound goes through SDL's drivers only.
# The registry's own calls exist only on Windows; the store's rules above are built and tested everywhere.
if(WIN32)
  target_compile_definitions(chompo_platform_real PUBLIC CHOMPO_SERVER_STREAM=0)
  target_sources(chompo_platform_real PRIVATE ${CMAKE_CURRENT_LIST_DIR}/registry_windows.cpp)
else()
  target_sources(chompo_platform_real PRIVATE ${CMAKE_CURRENT_LIST_DIR}/serverstream.cpp)
  target_compile_definitions(chompo_platform_real PUBLIC CHOMPO_SERVER_STREAM=1)
endif()
target_include_directories(chompo_platform_real PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# SDL2 and libpulse are loaded through QLibrary when sound is first needed: only their headers are used here.
target_include_directories(chompo_platform_real PRIVATE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(chompo_platform_real
  PUBLIC chompo_platform Qt6::Core Qt6::Gui Qt6::Widgets)
