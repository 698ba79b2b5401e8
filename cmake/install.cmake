# Installation: headers, the library, the programs, a CMake package
# (find_package(zu CONFIG) gives zu::zu) and zu.pc for pkg-config.
include(CMakePackageConfigHelpers)

set(ZU_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zu)

install(TARGETS zu EXPORT zuTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/zu DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

# The programs; hushmark's helper libraries are linked into it and stay in
# the build tree.
foreach(program wavedemo hushmark bersim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The guides (docs/, the cookbook's recipes among them), the README, the
# examples and the two sample files the examples and wavedemo read, under
# share/doc/libzu.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES data/test.wav data/test.pgm DESTINATION ${CMAKE_INSTALL_DOCDIR}/data)

install(EXPORT zuTargets NAMESPACE zu:: DESTINATION ${ZU_CMAKE_DIR})
configure_package_config_file(cmake/zuConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zuConfig.cmake
  INSTALL_DESTINATION ${ZU_CMAKE_DIR})
# 0.x releases make no promise across minor versions: 0.1 accepts only 0.1.*.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zuConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zuConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/zuConfigVersion.cmake
        DESTINATION ${ZU_CMAKE_DIR})

# libzu is written in C++: a C program linking the static library also needs
# the C++ runtime, so there it is part of Libs; libzu.so carries it itself.
if(BUILD_SHARED_LIBS)
  set(ZU_PC_LIBS "-lzu")
  set(ZU_PC_LIBS_PRIVATE "-lstdc++ -lm")
else()
  set(ZU_PC_LIBS "-lzu -lstdc++ -lm")
  set(ZU_PC_LIBS_PRIVATE "")
endif()
# The prefix is the one of the install step (cmake --install --prefix), so
# zu.pc is written then.
install(CODE "
  set(ZU_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(ZU_PC_LIBS \"${ZU_PC_LIBS}\")
  set(ZU_PC_LIBS_PRIVATE \"${ZU_PC_LIBS_PRIVATE}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/zu.pc.in\" \"${CMAKE_CURRENT_BINARY_DIR}/zu.pc\" @ONLY)
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zu.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
