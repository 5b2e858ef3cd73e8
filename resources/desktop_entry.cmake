# Run at install time: writes tw_desktop_out, the desktop entry tw_desktop_in
# with its Exec naming the installed program by its absolute path, quoted and
# escaped as desktop entries want it.
set(program "${CMAKE_INSTALL_PREFIX}/bin/tidewhistle")
# Inside a quoted argument: a backslash before \, ", ` and $; then the
# backslashes once more for the entry's string value, and % doubled.
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" program "${program}")
string(REPLACE "\\" "\\\\" program "${program}")
string(REPLACE "%" "%%" program "${program}")
file(READ "${tw_desktop_in}" entry)
string(REPLACE "\nExec=tidewhistle " "\nExec=\"${program}\" " installed "${entry}")
if(installed STREQUAL entry)
  message(FATAL_ERROR "${tw_desktop_in}: no line \"Exec=tidewhistle ...\"")
endif()
file(WRITE "${tw_desktop_out}" "${installed}")
