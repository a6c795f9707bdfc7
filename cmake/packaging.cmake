# Installing Lockstep and packaging it: a Debian package on Linux, a
# drag-to-Applications disk image on macOS. scripts/package builds the one for
# the system it runs on.
include(GNUInstallDirs)

# Debian's zsh looks for completions from packages in vendor-completions;
# elsewhere site-functions is where they go.
if(EXISTS /etc/debian_version)
  set(zsh_default ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(zsh_default ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
set(LOCKSTEP_ZSH_COMPLETION_DIR ${zsh_default} CACHE STRING "Where the zsh completion is installed, under the prefix")
set(CPACK_PACKAGE_CONTACT "The Lockstep developers <lockstep@example.org>")

if(APPLE)
  # The disk image holds the bundle alone; the command line travels inside it.
  install(TARGETS lockstep_desktop BUNDLE DESTINATION .)
  install(TARGETS lockstep RUNTIME DESTINATION Lockstep.app/Contents/Helpers)
  # Qt's frameworks and plug-ins are copied into the bundle, so that the image
  # runs on a Mac that has no Qt of its own.
  qt_generate_deploy_app_script(TARGET lockstep_desktop OUTPUT_SCRIPT lockstep_deploy_script
                                NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${lockstep_deploy_script})
else()
  install(TARGETS lockstep lockstep_desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A Debian package carries its copyright and changelog; the changelog's
  # entry is the version and date set at the top of the build.
  execute_process(COMMAND date -u -R -d "${LOCKSTEP_RELEASE_DATE} 12:00"
                  OUTPUT_VARIABLE LOCKSTEP_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  execute_process(COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/packaging/changelog COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lockstep)
  add_subdirectory(${PROJECT_SOURCE_DIR}/data ${PROJECT_BINARY_DIR}/data)
endif()

set(CPACK_PACKAGE_NAME lockstep)
set(CPACK_PACKAGE_VENDOR "The Lockstep developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep a mobile app's identity in step across platforms")
set(CPACK_PACKAGE_DESCRIPTION
    "Lockstep opens cross-platform mobile app projects and edits the app's name,\n"
    "application id, visible version, build number and launcher icon for Android\n"
    "and iOS at once or for each, rewriting only the values. It comes as a desktop\n"
    "app and as the lockstep command line for scripts and CI jobs.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Lockstep)
set(CPACK_STRIP_FILES ON)

if(APPLE)
  set(CPACK_GENERATOR DragNDrop)
  set(CPACK_DMG_VOLUME_NAME Lockstep)
  set(CPACK_PACKAGE_FILE_NAME Lockstep-${PROJECT_VERSION})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies come from the shared libraries the programs link; Qt's
  # platform plug-ins are loaded at run time, so the desktop app names them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
