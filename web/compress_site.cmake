# Writes a .gz (gzip -9, no name or time in it) and a .br (brotli at its highest quality) beside
# every file of the site that compresses: the pages, scripts, style sheet, WebAssembly, icon
# drawing and manifest. A file whose compressed forms are newer than itself is left alone, so
# that an unchanged file keeps its bytes and its date.
#   cmake -DSITE_DIR=... -DGZIP=... -DBROTLI=... -P compress_site.cmake
file(GLOB files ${SITE_DIR}/*.html ${SITE_DIR}/*.js ${SITE_DIR}/*.wasm ${SITE_DIR}/*.css
     ${SITE_DIR}/*.svg ${SITE_DIR}/*.webmanifest)
foreach(file ${files})
  if(NOT EXISTS ${file}.gz OR NOT ${file}.gz IS_NEWER_THAN ${file})
    execute_process(COMMAND ${GZIP} -9 -n -k -f ${file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${file}: ${failed}")
    endif()
  endif()
  if(NOT EXISTS ${file}.br OR NOT ${file}.br IS_NEWER_THAN ${file})
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli ${file}: ${failed}")
    endif()
  endif()
endforeach()
