# The CMake package for C++ callers: `cmake --install` puts the kernel header,
# the static kernel library and a package config with the exported target
# beamstep::kernels (and its version file) under the prefix, so that
#   find_package(beamstep 0.1 REQUIRED)
#   target_link_libraries(app PRIVATE beamstep::kernels)
# works. The target carries the arithmetic flags (no contraction, no
# fast-math) to the caller's code too. Callers include <beamstep/kernels.h>
# (and <beamstep/nonlinear_step.h>).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BEAMSTEP_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/beamstep")

target_include_directories(beamstep_kernels PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(beamstep_kernels PROPERTIES EXPORT_NAME kernels)
set_target_properties(beamstep_arithmetic PROPERTIES EXPORT_NAME arithmetic)
# Linked privately by the kernel library; a static library names it among its
# link dependencies, so it is exported too (it adds nothing to a caller's build).
set_target_properties(beamstep_warnings PROPERTIES EXPORT_NAME warnings)

install(TARGETS beamstep_kernels beamstep_arithmetic beamstep_warnings EXPORT beamstepTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The seams are the headers a caller needs; each includes only the standard
# library: the four linear kernels and the nonlinear sub-step.
install(FILES core/kernels.h nonlinear/nonlinear_step.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/beamstep)
install(FILES LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(EXPORT beamstepTargets NAMESPACE beamstep:: DESTINATION ${BEAMSTEP_INSTALL_CMAKEDIR})

configure_package_config_file(cmake/beamstepConfig.cmake.in "${PROJECT_BINARY_DIR}/beamstepConfig.cmake"
                              INSTALL_DESTINATION ${BEAMSTEP_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the interface: only the same minor
# version (and a later patch) is compatible.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/beamstepConfigVersion.cmake"
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/beamstepConfig.cmake" "${PROJECT_BINARY_DIR}/beamstepConfigVersion.cmake"
        DESTINATION ${BEAMSTEP_INSTALL_CMAKEDIR})
