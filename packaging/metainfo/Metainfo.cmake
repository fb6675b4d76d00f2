# The AppStream metadata of the package, ${CMAKE_BINARY_DIR}/metainfo/FP_APPSTREAM_ID.metainfo.xml:
# one component for all eight programs, listing their launchers, commands and screenshots. The
# programs' English lines come from their English manual pages, the Russian ones from their
# launchers.
# The screenshots are the pictures in docs/screenshots/, which the project's site publishes for
# each release under FP_HOMEPAGE/screenshots/VERSION/.

function(fp_xml_text text result)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# KEY= of a launcher, in XML.
function(fp_launcher_value program key result)
  set(launcher ${PROJECT_SOURCE_DIR}/packaging/applications/fileprograms-${program}.desktop.in)
  file(STRINGS ${launcher} line REGEX "^${key}=" LIMIT_COUNT 1 ENCODING UTF-8)
  string(REGEX REPLACE "^${key}=" "" value "${line}")
  fp_xml_text("${value}" value)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

# What the manual page's name line says the program does, in XML.
function(fp_manual_summary program result)
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1.in line
    REGEX "^${program} \\\\- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^${program} \\\\- " "" value "${line}")
  fp_xml_text("${value}" value)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

# The width and height of a PNG picture, from its header.
function(fp_png_size path width height)
  file(READ ${path} header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING ${header} 0 8 w)
  string(SUBSTRING ${header} 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${width} ${w} PARENT_SCOPE)
  set(${height} ${h} PARENT_SCOPE)
endfunction()

set(FP_DESCRIPTION_ITEMS "")
set(FP_LAUNCHABLES "")
set(FP_SCREENSHOTS "")
set(FP_BINARIES "")
set(screenshots ${FP_HOMEPAGE}screenshots/${PROJECT_VERSION})
set(kind " type=\"default\"")
foreach(program IN LISTS FP_PROGRAMS)
  fp_launcher_value(${program} Name name)
  fp_launcher_value(${program} Comment comment)
  fp_manual_summary(${program} summary)
  set(picture ${PROJECT_SOURCE_DIR}/docs/screenshots/${program}.png)
  fp_png_size(${picture} width height)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${picture}
    ${PROJECT_SOURCE_DIR}/packaging/applications/fileprograms-${program}.desktop.in
    ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1.in)

  string(APPEND FP_DESCRIPTION_ITEMS
    "      <li>${program}: ${summary}</li>\n"
    "      <li xml:lang=\"ru\">${name} (${program}): ${comment}</li>\n")
  string(APPEND FP_LAUNCHABLES
    "  <launchable type=\"desktop-id\">fileprograms-${program}.desktop</launchable>\n")
  string(APPEND FP_SCREENSHOTS
    "    <screenshot${kind}>\n"
    "      <caption>${program}: ${summary}</caption>\n"
    "      <caption xml:lang=\"ru\">${name}</caption>\n"
    "      <image type=\"source\" width=\"${width}\" height=\"${height}\">"
    "${screenshots}/${program}.png</image>\n"
    "    </screenshot>\n")
  string(APPEND FP_BINARIES "    <binary>${program}</binary>\n")
  set(kind "")
endforeach()
foreach(list FP_DESCRIPTION_ITEMS FP_LAUNCHABLES FP_SCREENSHOTS FP_BINARIES)
  string(REGEX REPLACE "\n$" "" ${list} "${${list}}")
endforeach()
string(REGEX REPLACE ".*<(.*)>.*" "\\1" FP_MAINTAINER_ADDRESS "${FP_MAINTAINER}")

set(FP_METAINFO ${CMAKE_BINARY_DIR}/metainfo/${FP_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/fileprograms.metainfo.xml.in ${FP_METAINFO} @ONLY)
