# The release being built, from the top entry of the package's changelog, which must be for the
# project's version: FP_DEB_REVISION (the Debian revision, "1" of "1.0.0-1") and FP_RELEASE_DATE
# (YYYY-MM-DD). And where the project lives: FP_HOMEPAGE, FP_MAINTAINER, FP_APPSTREAM_ID.
set(FP_HOMEPAGE "https://fileprograms.example.org/")
set(FP_MAINTAINER "fileprograms team <team@fileprograms.example.org>")
set(FP_APPSTREAM_ID org.example.fileprograms)

set(changelog ${PROJECT_SOURCE_DIR}/packaging/deb/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} heading LIMIT_COUNT 1)
file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT heading MATCHES "^${PROJECT_NAME} \\(([^)-]+)-([^)]+)\\)")
  message(FATAL_ERROR "${changelog}: the top entry names no version such as ${PROJECT_VERSION}-1")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${changelog}: the top entry is for ${CMAKE_MATCH_1}, the project is "
    "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}-1")
endif()
set(FP_DEB_REVISION ${CMAKE_MATCH_2})

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(JOIN months "|" month_names)
if(NOT trailer MATCHES ", ([0-9]+) (${month_names}) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${changelog}: the top entry has no date such as Tue, 22 Dec 2026")
endif()
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "101 + ${month}")
math(EXPR day "100 + ${CMAKE_MATCH_1}")
string(SUBSTRING ${month} 1 2 month)
string(SUBSTRING ${day} 1 2 day)
set(FP_RELEASE_DATE ${CMAKE_MATCH_3}-${month}-${day})
