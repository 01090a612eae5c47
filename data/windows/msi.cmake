# The Windows Installer package, cubenet-VERSION-windows-x64.msi, beside the
# zip, for schools that deploy with Group Policy or Intune: the zip's files,
# installed per machine into Program Files, with shortcuts in the Start menu
# and an entry in Apps & Features. build_msi.cmake builds it, with wixl and
# msibuild, from an install of this build. Included by the Windows host's
# CMakeLists, after the rules of the zip's files.
find_program(CUBENET_WIXL wixl)
find_program(CUBENET_MSIBUILD msibuild)
if(NOT CUBENET_WIXL OR NOT CUBENET_MSIBUILD)
  message(WARNING "No Windows Installer package: it needs wixl and msibuild (Debian's wixl "
                  "and msitools; tools/windows.sh installs them)")
  return()
endif()

# Fixed for good: the code by which Windows Installer knows every version of
# the package as one product, so that a later version takes the place of an
# earlier one.
set(CUBENET_MSI_UPGRADE_CODE 27751e47-6f61-479f-bd6b-2a596a210c80)
# The product's name, in the Start menu's and in Apps & Features.
set(CUBENET_MSI_PRODUCT_NAME 立方体の展開図)
set(CUBENET_MSI_DOWNGRADE_MESSAGE
    "新しいバージョンの立方体の展開図が入っています。A later version of cubenet is installed already.")
# The Start menu's shortcuts to the program, one a line: SHORT|name|arguments,
# SHORT an 8.3 name of capital ASCII letters and digits (also the shortcut's
# id), the name in Japanese.
set(CUBENET_MSI_SHORTCUTS
    "CUBENET|立方体の展開図|"
    "EXPLORE|自由に切って開く|--explore"
    "FOLD|組み立てて調べる|--fold")

foreach(text IN LISTS CUBENET_MSI_PRODUCT_NAME CUBENET_MSI_DOWNGRADE_MESSAGE CUBENET_MSI_SHORTCUTS)
  if(text MATCHES "'")
    message(FATAL_ERROR "A name of the installer holds a quote: ${text}")
  endif()
endforeach()
foreach(shortcut IN LISTS CUBENET_MSI_SHORTCUTS)
  if(NOT shortcut MATCHES "^[A-Z0-9_]+[|][^|]+[|][^|]*$")
    message(FATAL_ERROR "Not a shortcut of the form SHORT|name|arguments: ${shortcut}")
  endif()
endforeach()

# For the package's date, when SOURCE_DATE_EPOCH gives none: the source's
# last commit.
find_program(CUBENET_MSI_GIT git)
mark_as_advanced(CUBENET_MSI_GIT)

set(settings ${CMAKE_CURRENT_BINARY_DIR}/msi-settings.cmake)
set(content "")
foreach(var CUBENET_MSI_UPGRADE_CODE CUBENET_MSI_PRODUCT_NAME CUBENET_MSI_DOWNGRADE_MESSAGE
            CUBENET_MSI_SHORTCUTS CUBENET_WIXL CUBENET_MSIBUILD CUBENET_MSI_GIT)
  string(APPEND content "set(${var} [==[${${var}}]==])\n")
endforeach()
string(APPEND content "set(CUBENET_MSI_VERSION ${PROJECT_VERSION})\n"
                      "set(CUBENET_MSI_ICO [==[${ico}]==])\n"
                      "set(CUBENET_MSI_SOURCE [==[${PROJECT_SOURCE_DIR}]==])\n"
                      "set(CUBENET_MSI_TEMPLATE [==[${PROJECT_SOURCE_DIR}/data/windows/cubenet.wxs.in]==])\n")
file(CONFIGURE OUTPUT ${settings} CONTENT "${content}" @ONLY)

set(msi ${PROJECT_BINARY_DIR}/cubenet-${PROJECT_VERSION}-windows-x64.msi)
set(stage ${CMAKE_CURRENT_BINARY_DIR}/msi-stage)
set(text_files "")
foreach(pair IN LISTS texts)
  string(REGEX REPLACE ".*=" "" to "${pair}")
  list(APPEND text_files ${text_dir}/${to})
endforeach()
add_custom_command(
  OUTPUT ${msi}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage} --strip
  COMMAND ${CMAKE_COMMAND} -DSETTINGS=${settings} -DSTAGE=${stage} -DOUTPUT=${msi}
          -P ${PROJECT_SOURCE_DIR}/data/windows/build_msi.cmake
  DEPENDS cubenet ${ico} ${settings} ${text_files} ${PROJECT_SOURCE_DIR}/data/windows/build_msi.cmake
          ${PROJECT_SOURCE_DIR}/data/windows/cubenet.wxs.in
  COMMENT "Building the Windows Installer package"
  VERBATIM)
add_custom_target(cubenet_msi ALL DEPENDS ${msi})
# For the tests: the package, what builds one of another version, and what
# it is built from.
set(CUBENET_MSI ${msi} PARENT_SCOPE)
set(CUBENET_MSI_BUILD -DSETTINGS=${settings} -DSTAGE=${stage}
    -P ${PROJECT_SOURCE_DIR}/data/windows/build_msi.cmake PARENT_SCOPE)
set(CUBENET_MSI_SETTINGS ${settings} PARENT_SCOPE)
set(CUBENET_MSI_STAGE ${stage} PARENT_SCOPE)
