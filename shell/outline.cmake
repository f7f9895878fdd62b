# The outline reader: plain C++, used by the device window and by the asset tests.
add_library(chompo_outline STATIC ${CMAKE_CURRENT_LIST_DIR}/outline.cpp)
target_include_directories(chompo_outline PUBLIC ${CMAKE_CURRENT_LIST_DIR})
