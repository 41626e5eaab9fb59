# Unpacks the release zip into a fresh folder, after checking that it is not older
# than the files it packs: cmake -DZIP=<zip> -DDEST=<folder> -DBUILT=<file;...> -P unpack.cmake
if(NOT EXISTS "${ZIP}")
  message(FATAL_ERROR "${ZIP} is missing: build it first with cmake --build <build folder> --target package")
endif()
foreach(file IN LISTS BUILT)
  if(NOT "${ZIP}" IS_NEWER_THAN "${file}")
    message(FATAL_ERROR "${ZIP} is older than ${file}: it does not hold the current build")
  endif()
endforeach()
file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${DEST}")
