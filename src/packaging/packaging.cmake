# The .deb of the desktop shell, built by CPack ("cpack -G DEB" in the build
# folder). The executable goes to /usr/lib/tavelo-kho with a link in
# /usr/bin; beside it lies the packaging marker, whose presence makes the
# program report itself as installed rather than portable. A bare build has
# no marker.

set(package_dir "lib/tavelo-kho")
set(marker "${CMAKE_CURRENT_BINARY_DIR}/packaging/package-kind")
file(WRITE "${marker}" "deb\n")
set(launcher "${CMAKE_CURRENT_BINARY_DIR}/packaging/tavelo-kho")
file(CREATE_LINK "../${package_dir}/tavelo-kho" "${launcher}" SYMBOLIC)

install(TARGETS tavelo-kho RUNTIME DESTINATION "${package_dir}" COMPONENT shell)
install(FILES "${marker}" DESTINATION "${package_dir}" COMPONENT shell)
install(FILES "${launcher}" DESTINATION bin COMPONENT shell)
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/com.tavelo.tavelo-kho.desktop"
        DESTINATION share/applications COMPONENT shell)
# The menu entry's icon, in the sizes the program carries.
foreach(icon IN ITEMS "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 icon_size)
  list(GET icon 1 icon_file)
  install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/icons/${icon_file}"
          DESTINATION "share/icons/hicolor/${icon_size}/apps" RENAME com.tavelo.tavelo-kho.png
          COMPONENT shell)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavelo-kho)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tavelo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tavelo - Quản lý kho: warehouse management desktop client")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavelo <support@tavelo.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries (GTK, WebKitGTK, libsecret, libcurl) are found by
# dpkg-shlibdeps from the executable itself; the Secret Service that keeps
# the session token is a separate program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | org.freedesktop.secrets")
# Only the shell goes into the package, not the Warehouse API server that
# the same build makes.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL shell)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
