# The export names of a Tessik.dll, read from the one list of entry points, so that
# the libraries' .def file and the export check cannot drift from it.
set(TESSIK_ENTRY_POINTS_HEADER ${CMAKE_CURRENT_LIST_DIR}/../device/entry_points.h)

# Sets out to the entry points' names, in the list's order.
function(tessik_entry_point_names out)
  file(READ ${TESSIK_ENTRY_POINTS_HEADER} text)
  # Rows such as "  X(std::int32_t, TSK_Open, (...)) \": the name is the second field.
  string(REGEX MATCHALL "\n +X\\([^,\n]+, *[A-Za-z0-9_]+," rows "${text}")
  set(names "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE ".*, *([A-Za-z0-9_]+),$" "\\1" name "${row}")
    list(APPEND names ${name})
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "no entry points found in ${TESSIK_ENTRY_POINTS_HEADER}")
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Writes <build>/Tessik.def, which exports each entry point under its plain name: without
# it 32-bit builds would export the stdcall-decorated names (_TSK_Find@0), which callers
# of GetProcAddress do not find. Sets TESSIK_DEF_FILE to its path.
function(tessik_write_def_file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSIK_ENTRY_POINTS_HEADER})
  tessik_entry_point_names(names)
  set(text "LIBRARY Tessik\nEXPORTS\n")
  foreach(name IN LISTS names)
    string(APPEND text "  ${name}\n")
  endforeach()
  set(def ${CMAKE_BINARY_DIR}/Tessik.def)
  file(CONFIGURE OUTPUT ${def} CONTENT "${text}" @ONLY)
  set(TESSIK_DEF_FILE ${def} PARENT_SCOPE)
endfunction()
