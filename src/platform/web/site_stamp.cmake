# Writes the page's own files into the site, stamped with the build's
# version: a hash of the program and the page, which the page puts on the
# names it fetches (burnwatch.js?v=..., burnwatch.wasm?v=...) and the service
# worker names its cache by, so that a browser never runs an old
# burnwatch.js with a new burnwatch.wasm. Also the icon, where the desktop
# build has drawn it.
# cmake -DSITE=... -DPAGE_DIR=... -DICON_DIR=... -P site_stamp.cmake
set(parts ${SITE}/burnwatch.js ${SITE}/burnwatch.wasm ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js
          ${PAGE_DIR}/service-worker.js ${PAGE_DIR}/manifest.webmanifest)
set(all "")
foreach(part ${parts})
  file(SHA256 ${part} sum)
  string(APPEND all ${sum})
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 12 BW_VERSION)
foreach(name index.html page.js service-worker.js manifest.webmanifest)
  configure_file(${PAGE_DIR}/${name} ${SITE}/${name} @ONLY)
endforeach()
foreach(size 32 128 256)
  set(icon ${ICON_DIR}/${size}x${size}/apps/burnwatch.png)
  if(EXISTS ${icon})
    configure_file(${icon} ${SITE}/icon-${size}.png COPYONLY)
  endif()
endforeach()
