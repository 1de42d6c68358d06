# platform_qt: the Qt backends (message boxes, application services) and the
# control widgets. Every .cpp under qt/ and qt/widgets/ belongs to it.
file(GLOB _platform_qt_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/*.cpp)
file(GLOB _platform_qt_headers CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/*.h ${CMAKE_CURRENT_LIST_DIR}/widgets/*.h)
add_library(platform_qt STATIC ${_platform_qt_sources} ${_platform_qt_headers})
set_target_properties(platform_qt PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(platform_qt PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/widgets)
# xcb: what the X11 window manager makes of a frame (WindowManager.cpp).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(platform_qt PUBLIC platform Qt6::Widgets PRIVATE PkgConfig::XCB)
