# The package as Python sees it: its version, its installed metadata and the
# folder it is installed in. Included by python/CMakeLists.txt, after the
# package is assembled in ${ZU_PYTHON_PACKAGE_DIR}.

# zu.__version__ is project()'s version, written into the assembled package.
configure_file(zu/_version.py.in ${ZU_PYTHON_PACKAGE_DIR}/_version.py @ONLY)

# zu-<version>.dist-info beside the package: METADATA from pyproject.toml,
# which setuptools reads on the pip route. In the build tree too, so that
# importlib.metadata sees the package there.
set(ZU_DIST_INFO zu-${PROJECT_VERSION}.dist-info)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/pyproject.toml ${CMAKE_CURRENT_SOURCE_DIR}/dist_info.py)
file(GLOB ZU_STALE_DIST_INFOS LIST_DIRECTORIES true ${CMAKE_BINARY_DIR}/python/zu-*.dist-info)
if(ZU_STALE_DIST_INFOS)
  file(REMOVE_RECURSE ${ZU_STALE_DIST_INFOS})
endif()
execute_process(
  COMMAND ${Python3_EXECUTABLE} -E ${CMAKE_CURRENT_SOURCE_DIR}/dist_info.py metadata
          ${CMAKE_CURRENT_SOURCE_DIR}/pyproject.toml ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/python/${ZU_DIST_INFO}
  RESULT_VARIABLE ZU_DIST_INFO_FAILED)
if(ZU_DIST_INFO_FAILED)
  message(FATAL_ERROR "writing the Python package's metadata (python/dist_info.py) failed")
endif()

# The folder the interpreter installs packages in, relative to its prefix:
# lib/python3.X/dist-packages for Debian's, which searches it under
# /usr/local; lib/python3.X/site-packages for most others.
execute_process(
  COMMAND ${Python3_EXECUTABLE} -E -c
          "import os, sysconfig; print(os.path.relpath(sysconfig.get_path('platlib'), sysconfig.get_path('data')))"
  OUTPUT_VARIABLE ZU_PYTHON_SITE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE ZU_PYTHON_SITE_DIR_FAILED)
if(ZU_PYTHON_SITE_DIR_FAILED OR NOT ZU_PYTHON_SITE_DIR)
  set(ZU_PYTHON_SITE_DIR lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/site-packages)
endif()
# Trees configured before kept lib/python3/dist-packages, a folder Debian's
# interpreter does not search under /usr/local.
if(ZU_PYTHON_INSTALL_DIR STREQUAL "lib/python3/dist-packages")
  unset(ZU_PYTHON_INSTALL_DIR CACHE)
endif()
set(ZU_PYTHON_INSTALL_DIR ${ZU_PYTHON_SITE_DIR} CACHE STRING
    "Where the Python package zu is installed, relative to the prefix (default: the folder ${Python3_EXECUTABLE} installs packages in)")

install(TARGETS zu_python LIBRARY DESTINATION ${ZU_PYTHON_INSTALL_DIR}/zu)
install(FILES ${ZU_PYTHON_FILES} ${ZU_PYTHON_PACKAGE_DIR}/_version.py DESTINATION ${ZU_PYTHON_INSTALL_DIR}/zu)
install(DIRECTORY ${CMAKE_BINARY_DIR}/python/${ZU_DIST_INFO} DESTINATION ${ZU_PYTHON_INSTALL_DIR})
# Then the list of the installed files (RECORD), and the PYTHONPATH line to
# use when the interpreter does not search that folder.
configure_file(install_package.cmake.in ${CMAKE_BINARY_DIR}/python/install_package.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/python/install_package.cmake)
