# Builds the Windows Installer package from the files of an install of the
# Windows build, with wixl, and puts the Japanese names into it with
# msibuild. Run with cmake -P:
#   -DSETTINGS=msi-settings.cmake (written by msi.cmake) -DSTAGE=DIR (the
#   install) -DOUTPUT=FILE.msi [-DVERSION=X.Y.Z (the build's by default)]
# The same files give the same package, byte for byte: its date is
# SOURCE_DATE_EPOCH's, else that of the source's last commit, and its codes
# are worked out from what it holds.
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

# The package's date, in seconds since 1970: SOURCE_DATE_EPOCH's when it is
# given; else the time of the last commit of the source, when it is a git
# work tree of its own; else now.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$" AND CUBENET_MSI_GIT)
  execute_process(COMMAND "${CUBENET_MSI_GIT}" rev-parse --show-toplevel
                  WORKING_DIRECTORY "${CUBENET_MSI_SOURCE}" OUTPUT_VARIABLE top
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${CUBENET_MSI_SOURCE}" source)
  if(top)
    file(REAL_PATH "${top}" top)
  endif()
  if(top STREQUAL source)
    execute_process(COMMAND "${CUBENET_MSI_GIT}" log -1 --format=%ct
                    WORKING_DIRECTORY "${CUBENET_MSI_SOURCE}" OUTPUT_VARIABLE epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  string(TIMESTAMP epoch "%s" UTC)
endif()
# The same date written out, as the summary takes it: CMake's TIMESTAMP
# tells SOURCE_DATE_EPOCH's time where it is set.
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
string(TIMESTAMP date "%Y/%m/%d %H:%M:%S" UTC)
# wixl and msibuild read and write times in the local time zone: in UTC
# here, whatever the builder's.
set(ENV{TZ} UTC)

# The files, copied, with the package's date as theirs: the cabinet keeps
# each file's time.
file(COPY "${STAGE}/" DESTINATION "${work}/files")
file(GLOB files RELATIVE "${work}/files" "${work}/files/*")
list(SORT files)
find_program(TOUCH touch REQUIRED)
foreach(file IN LISTS files)
  execute_process(COMMAND "${TOUCH}" -d "@${epoch}" "${work}/files/${file}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot set the time of ${work}/files/${file}")
  endif()
endforeach()

# The size that Apps & Features shows, in kilobytes.
set(size 0)
foreach(file IN LISTS files)
  file(SIZE "${work}/files/${file}" bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
math(EXPR size_kb "(${size} + 1023) / 1024")

# One component for each file of the install, the program's with the
# shortcuts and the values of Apps & Features that Windows Installer leaves
# to the package; an Id is the file's name in the characters an Id may hold.
set(COMPONENTS "")
set(COMPONENT_REFS "")
set(uninstall_key "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\[ProductCode]")
foreach(file IN LISTS files)
  string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" id "${file}")
  # wixl takes the paths of its sources relative to the folder it runs in.
  string(APPEND COMPONENTS
         "          <Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
         "            <File Id=\"${id}\" Source=\"files/${file}\" Name=\"${file}\" KeyPath=\"yes\"/>\n")
  if(file STREQUAL "cubenet.exe")
    string(APPEND COMPONENTS
           "            <RegistryValue Root=\"HKLM\" Key=\"${uninstall_key}\" Name=\"DisplayIcon\" "
           "Type=\"string\" Value=\"[#${id}],0\"/>\n"
           "            <RegistryValue Root=\"HKLM\" Key=\"${uninstall_key}\" Name=\"EstimatedSize\" "
           "Type=\"integer\" Value=\"${size_kb}\"/>\n")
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
set(PRODUCT_CODE "@PRODUCT_CODE@")
configure_file("${CUBENET_MSI_TEMPLATE}" "${work}/cubenet.wxs.in" @ONLY)

# The database's strings in code page 932 (Shift_JIS), which holds the
# Japanese names: msibuild converts what it is given into it. (Windows
# Installer takes no UTF-8 database.)
file(WRITE "${work}/_ForceCodepage.idt" "\r\n\r\n932\t_ForceCodepage\r\n")
string(TOUPPER "${CUBENET_MSI_UPGRADE_CODE}" upgrade_code)
set(queries
    # The program's file version, by which Windows Installer compares it
    # with a copy it finds in place.
    "UPDATE File SET Version = '${CUBENET_MSI_VERSION}.0' WHERE File = 'cubenet.exe'"
    "UPDATE Property SET Value = '${CUBENET_MSI_PRODUCT_NAME}' WHERE Property = 'ProductName'"
    "UPDATE LaunchCondition SET Description = '${CUBENET_MSI_DOWNGRADE_MESSAGE}' WHERE Condition = 'NOT WIX_DOWNGRADE_DETECTED'"
    # A package of this same version takes this one's place too (as one
    # built again with the .exe signed must): the upgrade's highest version
    # is taken in (msidbUpgradeAttributesVersionMaxInclusive, beside
    # MigrateFeatures; the attributes are part of the row's key, so the row
    # is made again). A same version is no downgrade: that lowest version
    # stays left out.
    "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'"
    "INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Language, Attributes, Remove, ActionProperty) VALUES ('{${upgrade_code}}', '', '${VERSION}', '', 513, '', 'WIX_UPGRADE_DETECTED')"
    # The values of Apps & Features above are written after Windows
    # Installer's own entry (RegisterProduct, 6100), which would otherwise
    # put its EstimatedSize over the package's (wine's is 0).
    "UPDATE InstallExecuteSequence SET Sequence = 6200 WHERE Action = 'WriteRegistryValues'")
foreach(shortcut IN LISTS CUBENET_MSI_SHORTCUTS)
  string(REPLACE "|" ";" shortcut "${shortcut}")
  list(GET shortcut 0 short_name)
  list(GET shortcut 1 long_name)
  list(APPEND queries
       "UPDATE Shortcut SET Name = '${short_name}|${long_name}' WHERE Shortcut = '${short_name}'")
endforeach()

# The product code, by which Windows Installer knows this package's product,
# and the package code, by which it knows this package: both worked out from
# everything the package is made of, so that the same files make the same
# package, and other files (the .exe signed, say) another product, which
# takes the place of this one even at the same version.
set(made_of "${VERSION}\n${epoch}\n${queries}\n")
file(READ "${work}/cubenet.wxs.in" wxs)
string(APPEND made_of "${wxs}\n")
foreach(file IN LISTS files)
  file(SHA256 "${work}/files/${file}" hash)
  string(APPEND made_of "${file} ${hash}\n")
endforeach()
file(SHA256 "${work}/cubenet.ico" hash)
string(APPEND made_of "cubenet.ico ${hash}\n")
string(SHA256 made_of "${made_of}")
string(UUID PRODUCT_CODE NAMESPACE "${CUBENET_MSI_UPGRADE_CODE}" NAME "product ${made_of}"
       TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE "${CUBENET_MSI_UPGRADE_CODE}" NAME "package ${made_of}"
       TYPE SHA1 UPPER)
configure_file("${work}/cubenet.wxs.in" "${work}/cubenet.wxs" @ONLY)

execute_process(COMMAND "${CUBENET_WIXL}" -a x64 -o "${OUTPUT}" cubenet.wxs
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed ERROR_VARIABLE said)
if(failed OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "wixl failed: ${said}")
endif()

# The summary, which Explorer shows in the file's Details: the language as
# the product's (wixl writes 1033), the package code, and the package's date
# as the time it was made and last saved (wixl writes now).
file(WRITE "${work}/_SummaryInformation.idt"
     "PropertyId\tValue\r\ni2\tl255\r\n_SummaryInformation\tPropertyId\r\n"
     "3\tCube Nets ${VERSION}\r\n4\tThe cubenet developers\r\n7\tx64;1041\r\n"
     "9\t{${package_code}}\r\n12\t${date}\r\n13\t${date}\r\n")
set(arguments -i "${work}/_ForceCodepage.idt" -i "${work}/_SummaryInformation.idt")
foreach(query IN LISTS queries)
  list(APPEND arguments -q "${query}")
endforeach()
execute_process(COMMAND "${CUBENET_MSIBUILD}" "${OUTPUT}" ${arguments}
                RESULT_VARIABLE failed ERROR_VARIABLE said)
if(failed)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "msibuild failed: ${said}")
endif()
