# Writes the GResource manifest that packs every file of the built interface.
# Run as a script: cmake -DUI_DIR=<folder> -DPREFIX=<resource prefix>
#                        -DOUTPUT=<file.gresource.xml> -P make_gresource_xml.cmake
# Text files are stored compressed; fonts and images already are.
if(NOT UI_DIR OR NOT PREFIX OR NOT OUTPUT)
  message(FATAL_ERROR "UI_DIR, PREFIX and OUTPUT are required")
endif()

file(GLOB_RECURSE files RELATIVE "${UI_DIR}" "${UI_DIR}/*")
list(SORT files)

set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"${PREFIX}\">\n")
foreach(file IN LISTS files)
  string(REPLACE "&" "&amp;" escaped "${file}")
  string(REPLACE "<" "&lt;" escaped "${escaped}")
  string(REPLACE ">" "&gt;" escaped "${escaped}")
  string(REPLACE "\"" "&quot;" escaped "${escaped}")
  if(file MATCHES "\\.(html|js|mjs|css|json|map|svg|txt|xml|webmanifest)$")
    string(APPEND xml "    <file compressed=\"true\">${escaped}</file>\n")
  else()
    string(APPEND xml "    <file>${escaped}</file>\n")
  endif()
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")

file(WRITE "${OUTPUT}" "${xml}")
