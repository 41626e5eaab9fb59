# Unpacks the release zip into a fresh folder: cmake -DZIP=<zip> -DDEST=<folder> -P unpack.cmake
if(NOT EXISTS "${ZIP}")
  message(FATAL_ERROR "${ZIP} is missing: build it first with cmake --build <build folder> --target package")
endif()
file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${DEST}")
