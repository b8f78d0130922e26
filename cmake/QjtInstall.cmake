# Installs the public headers, the shared library, a CMake package
# (find_package(qjt) then qjt::qjt) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS qjt EXPORT qjtTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/qjt DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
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
