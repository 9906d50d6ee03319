# The browser's asset tree: the asset folder exactly as `cmake --install` puts it into
# share/ragbrawl/assets, with the exclusions read from that install rule in packaging/package.cmake,
# so the page packs what an installed game reads and nothing else.
# cmake -DSOURCE=<repo> -DDEST=<folder> -P web_assets.cmake
file(READ ${SOURCE}/packaging/package.cmake rules)
string(REGEX MATCH "install\\(DIRECTORY \\\${CMAKE_SOURCE_DIR}/assets/ [^)]*\\)" rule "${rules}")
if(NOT rule)
  message(FATAL_ERROR "packaging/package.cmake has no install(DIRECTORY \${CMAKE_SOURCE_DIR}/assets/ ...) rule to follow")
endif()
string(REGEX MATCHALL "PATTERN \"[^\"]+\" EXCLUDE" excluded "${rule}")
set(options "")
foreach(e ${excluded})
  string(REGEX REPLACE "PATTERN \"([^\"]+)\" EXCLUDE" "\\1" pattern "${e}")
  list(APPEND options PATTERN "${pattern}" EXCLUDE)
endforeach()
file(REMOVE_RECURSE ${DEST})
file(COPY ${SOURCE}/assets/ DESTINATION ${DEST} ${options})
