# Writes the site's service worker: the list of the site's files, and a version that is a hash of
# all of them, so that a build that changes any file gives the browser a new worker and cache.
#   cmake -DSITE_DIR=... -DTEMPLATE=... -P service_worker.cmake
file(GLOB files RELATIVE ${SITE_DIR} ${SITE_DIR}/*.html ${SITE_DIR}/*.js ${SITE_DIR}/*.wasm
     ${SITE_DIR}/*.css ${SITE_DIR}/*.svg ${SITE_DIR}/*.png ${SITE_DIR}/*.webmanifest)
list(REMOVE_ITEM files service_worker.js)
list(SORT files)
set(hashes "")
set(quoted "")
foreach(name ${files})
  file(SHA256 ${SITE_DIR}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  list(APPEND quoted "\"${name}\"")
endforeach()
list(JOIN quoted ", " SITE_FILES)
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${SITE_DIR}/service_worker.js @ONLY)
