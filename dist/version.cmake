# SPDX-License-Identifier: GPL-3.0-or-later
# The version and its date live only in the newest entry of CHANGELOG, in the
# form Debian reads it: a release is one new entry there, and the program,
# the package, the manual page and the AppStream description all follow.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(READ ${changelog} changelog_text)
if(NOT changelog_text MATCHES "^hlidka \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "CHANGELOG must start with 'hlidka (X.Y.Z) ...'")
endif()
set(HLIDKA_VERSION ${CMAKE_MATCH_1})
# The first sign-off line closes the newest entry.
if(NOT changelog_text MATCHES
   "\n -- [^\n]*>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "the newest CHANGELOG entry lacks its ' -- name <mail>  date' line")
endif()
set(changelog_day ${CMAKE_MATCH_1})
set(changelog_year ${CMAKE_MATCH_3})
set(changelog_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND changelog_months ${CMAKE_MATCH_2} changelog_month)
if(changelog_month LESS 0)
  message(FATAL_ERROR "the newest CHANGELOG entry has no month called ${CMAKE_MATCH_2}")
endif()
math(EXPR changelog_month "${changelog_month} + 1")
if(changelog_month LESS 10)
  set(changelog_month 0${changelog_month})
endif()
if(changelog_day LESS 10)
  set(changelog_day 0${changelog_day})
endif()
set(HLIDKA_RELEASE_DATE ${changelog_year}-${changelog_month}-${changelog_day})
