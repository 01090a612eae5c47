# Builds the Windows Installer package from the files of an install of the
# Windows build, with wixl, and puts the Japanese names into it with
# msibuild. Run with cmake -P:
#   -DSETTINGS=msi-settings.cmake (written by msi.cmake) -DSTAGE=DIR (the
#   install) -DOUTPUT=FILE.msi [-DVERSION=X.Y.Z (the build's by default)]
cmake_minimum_required(VERSION 3.25)
# Relative paths from the folder it runs in.
foreach(path SETTINGS STAGE OUTPUT)
  get_filename_component(${path} "${${path}}" ABSOLUTE)
endforeach()
include("${SETTINGS}")
if(NOT VERSION)
  set(VERSION "${CUBENET_MSI_VERSION}")
endif()
get_filename_component(work "${OUTPUT}" DIRECTORY)
get_filename_component(name "${OUTPUT}" NAME_WLE)
set(work "${work}/${name}-work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

# One component for each file of the install, the program's with the
# shortcuts; an Id is the file's name in the characters an Id may hold.
file(GLOB files RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT files)
set(COMPONENTS "")
set(COMPONENT_REFS "")
foreach(file IN LISTS files)
  string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" id "${file}")
  # wixl takes the paths of its sources relative to the folder it runs in.
  file(RELATIVE_PATH source "${work}" "${STAGE}/${file}")
  string(APPEND COMPONENTS
         "          <Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
         "            <File Id=\"${id}\" Source=\"${source}\" Name=\"${file}\" KeyPath=\"yes\"/>\n")
  if(file STREQUAL "cubenet.exe")
    foreach(shortcut IN LISTS CUBENET_MSI_SHORTCUTS)
      string(REPLACE "|" ";" shortcut "${shortcut}")
      list(GET shortcut 0 short_name)
      list(GET shortcut 2 arguments)
      string(APPEND COMPONENTS
             "            <Shortcut Id=\"${short_name}\" Directory=\"ProgramMenuFolder\" "
             "Name=\"${short_name}\" Target=\"[#${id}]\" Arguments=\"${arguments}\"/>\n")
    endforeach()
  endif()
  string(APPEND COMPONENTS "          </Component>\n")
  string(APPEND COMPONENT_REFS "      <ComponentRef Id=\"${id}\"/>\n")
endforeach()
if(NOT "cubenet.exe" IN_LIST files)
  message(FATAL_ERROR "no cubenet.exe in ${STAGE}")
endif()
set(UPGRADE_CODE "${CUBENET_MSI_UPGRADE_CODE}")
file(COPY_FILE "${CUBENET_MSI_ICO}" "${work}/cubenet.ico")
set(ICO cubenet.ico)
configure_file("${CUBENET_MSI_TEMPLATE}" "${work}/cubenet.wxs" @ONLY)

execute_process(COMMAND "${CUBENET_WIXL}" -a x64 -o "${OUTPUT}" cubenet.wxs
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed ERROR_VARIABLE said)
if(failed OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "wixl failed: ${said}")
endif()

# The database's strings in code page 932 (Shift_JIS), which holds the
# Japanese names: msibuild converts what it is given into it. (Windows
# Installer takes no UTF-8 database.)
file(WRITE "${work}/_ForceCodepage.idt" "\r\n\r\n932\t_ForceCodepage\r\n")
# The program's file version, by which Windows Installer compares it with
# a copy it finds in place.
set(queries
    "UPDATE File SET Version = '${CUBENET_MSI_VERSION}.0' WHERE File = 'cubenet.exe'"
    "UPDATE Property SET Value = '${CUBENET_MSI_PRODUCT_NAME}' WHERE Property = 'ProductName'"
    "UPDATE LaunchCondition SET Description = '${CUBENET_MSI_DOWNGRADE_MESSAGE}' WHERE Condition = 'NOT WIX_DOWNGRADE_DETECTED'")
foreach(shortcut IN LISTS CUBENET_MSI_SHORTCUTS)
  string(REPLACE "|" ";" shortcut "${shortcut}")
  list(GET shortcut 0 short_name)
  list(GET shortcut 1 long_name)
  list(APPEND queries
       "UPDATE Shortcut SET Name = '${short_name}|${long_name}' WHERE Shortcut = '${short_name}'")
endforeach()
set(arguments -i "${work}/_ForceCodepage.idt")
foreach(query IN LISTS queries)
  list(APPEND arguments -q "${query}")
endforeach()
execute_process(COMMAND "${CUBENET_MSIBUILD}" "${OUTPUT}" ${arguments}
                RESULT_VARIABLE failed ERROR_VARIABLE said)
# The summary's language as the product's (wixl writes 1033); -s takes the
# rest of the command line.
if(NOT failed)
  execute_process(COMMAND "${CUBENET_MSIBUILD}" "${OUTPUT}" -s "Cube Nets ${VERSION}"
                          "The cubenet developers" "x64;1041"
                  RESULT_VARIABLE failed ERROR_VARIABLE said)
endif()
if(failed)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "msibuild failed: ${said}")
endif()
