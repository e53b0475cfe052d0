# The editor carries no path of the tree it was built in for its file
# searches: a startup file planted there would otherwise run wherever the
# binary is installed. (The build tree's data is found beside the binary.)
#
#   cmake -DBINARY=<editor> -DBUILD_DIR=<build tree> -P no_build_path.cmake
file(STRINGS "${BINARY}" found REGEX "${BUILD_DIR}/share")
if(found)
  message(FATAL_ERROR "${BINARY} names its build tree: ${found}")
endif()
message(STATUS "${BINARY} names no data directory of ${BUILD_DIR}")
