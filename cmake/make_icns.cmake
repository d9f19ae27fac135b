# Makes the macOS icon OUTPUT (.icns) from the SVG icon SVG: renders the ten
# PNG sizes of an .iconset into WORK_DIR, then runs iconutil. Run in script mode
# at build time (src/ui/CMakeLists.txt, macOS only):
#   cmake -DSVG=icon.svg -DOUTPUT=icon.icns -DWORK_DIR=dir -DICONUTIL=iconutil
#         [-DRSVG_CONVERT=rsvg-convert | -DQLMANAGE=qlmanage -DSIPS=sips] -P make_icns.cmake
# rsvg-convert (Homebrew librsvg) renders each size from the SVG; without it
# Quick Look (qlmanage) renders the SVG once at 1024 px and sips scales it down.
file(REMOVE_RECURSE "${WORK_DIR}")
get_filename_component(name "${OUTPUT}" NAME_WE)
set(iconset "${WORK_DIR}/${name}.iconset")
file(MAKE_DIRECTORY "${iconset}")

if(NOT RSVG_CONVERT)
  execute_process(COMMAND "${QLMANAGE}" -t -s 1024 -o "${WORK_DIR}" "${SVG}"
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  get_filename_component(svgName "${SVG}" NAME)
  set(master "${WORK_DIR}/${svgName}.png")
  if(failed OR NOT EXISTS "${master}")
    message(FATAL_ERROR "make_icns: qlmanage could not render ${SVG}")
  endif()
endif()

function(render size file)
  if(RSVG_CONVERT)
    set(command "${RSVG_CONVERT}" --width ${size} --height ${size} --format png --output "${iconset}/${file}" "${SVG}")
  else()
    set(command "${SIPS}" -z ${size} ${size} "${master}" --out "${iconset}/${file}")
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed OR NOT EXISTS "${iconset}/${file}")
    message(FATAL_ERROR "make_icns: could not render ${file}")
  endif()
endfunction()

foreach(size 16 32 128 256 512)
  math(EXPR double "${size} * 2")
  render(${size} "icon_${size}x${size}.png")
  render(${double} "icon_${size}x${size}@2x.png")
endforeach()

execute_process(COMMAND "${ICONUTIL}" --convert icns --output "${OUTPUT}" "${iconset}" RESULT_VARIABLE failed)
if(failed OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "make_icns: iconutil failed on ${iconset}")
endif()
