# Installs the public headers, the shared libraries, a CMake package
# (find_package(qjt) then qjt::qjt, and qjt::json and qjt::view when those
# components are built) and a pkg-config file for each library.
include(CMakePackageConfigHelpers)

set(QJT_INSTALL_TARGETS qjt)
if(TARGET qjt_json)
  list(APPEND QJT_INSTALL_TARGETS qjt_json)
  set(QJT_HEADER_EXCLUDE)
else()
  set(QJT_HEADER_EXCLUDE PATTERN json.h EXCLUDE)
endif()
if(TARGET qjt_view)
  list(APPEND QJT_INSTALL_TARGETS qjt_view)
else()
  foreach(header view_export.h geometry_text.h geometry_check.h svg.h)
    list(APPEND QJT_HEADER_EXCLUDE PATTERN ${header} EXCLUDE)
  endforeach()
endif()

install(TARGETS ${QJT_INSTALL_TARGETS} EXPORT qjtTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/qjt DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${QJT_HEADER_EXCLUDE})
install(EXPORT qjtTargets NAMESPACE qjt:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qjt)

configure_package_config_file(cmake/qjtConfig.cmake.in
  ${PROJECT_BINARY_DIR}/qjtConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qjt)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qjtConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qjtConfig.cmake ${PROJECT_BINARY_DIR}/qjtConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qjt)

configure_file(cmake/qjt.pc.in ${PROJECT_BINARY_DIR}/qjt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qjt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET qjt_json)
  configure_file(cmake/qjt-json.pc.in ${PROJECT_BINARY_DIR}/qjt-json.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/qjt-json.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

if(TARGET qjt_view)
  configure_file(cmake/qjt-view.pc.in ${PROJECT_BINARY_DIR}/qjt-view.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/qjt-view.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
