# Builds a package of the same version from this build's files, but with
# cubenet.exe changed as signing it changes it: bytes added after its image,
# where a signature goes. Run with cmake -P:
#   -DSETTINGS=msi-settings.cmake -DFROM=DIR (the build's install)
#   -DFILES=DIR (where the changed files go) -DOUTPUT=FILE.msi
#   -DBUILD_MSI=build_msi.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${FILES}")
file(COPY "${FROM}/" DESTINATION "${FILES}")
file(APPEND "${FILES}/cubenet.exe" "built again from changed files, as if signed")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSETTINGS=${SETTINGS}" "-DSTAGE=${FILES}"
                        "-DOUTPUT=${OUTPUT}" -P "${BUILD_MSI}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the package of the changed files was not built")
endif()
