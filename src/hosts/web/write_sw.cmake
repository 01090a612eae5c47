# Writes the service worker of the site folder: run with cmake -P after every
# other file of the site is in place.
#   -DSITE_DIR=folder -DTEMPLATE=sw.js.in -DFILES=a;b;c (paths in the folder)
set(digests "")
set(list "'./'")
foreach(f IN LISTS FILES)
  file(SHA256 "${SITE_DIR}/${f}" d)
  string(APPEND digests "${f} ${d}\n")
  string(APPEND list ", '${f}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 CUBENET_SITE_VERSION)
set(CUBENET_SITE_FILES "${list}")
configure_file("${TEMPLATE}" "${SITE_DIR}/sw.js" @ONLY)
