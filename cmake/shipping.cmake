# What makes a library fit to ship: the host's users load these plug-ins into
# their own processes, on systems older than the build machine.

set(TAV_RELEASE_VERSION ${PROJECT_VERSION})
set(TAV_RELEASE_DIR ${PROJECT_SOURCE_DIR}/release)

# Called at the top of a folder of shipped code (the plug-ins, the framework,
# the picture layer): debug information and file names there refer to the
# sources as a source package installs them, never to the folders of the
# machine that built them, so two builds of one commit give the same bytes.
# The later map wins where both match, so the build folder (which may lie
# inside the source tree) comes last.
macro(tav_shipped_code_folder)
  add_compile_options(
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=/usr/src/tavora-plugins-${TAV_RELEASE_VERSION}
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=/usr/src/tavora-plugins-${TAV_RELEASE_VERSION}/build)
endmacro()

# dlopen and dlsym bound to the versions every glibc has (dlfcn_baseline.h),
# with libdl.so.2 named as needed: before glibc 2.34 those versions live there,
# and from 2.34 on it remains as an empty library for exactly this purpose.
add_library(dlfcn_baseline INTERFACE)
target_include_directories(dlfcn_baseline INTERFACE ${TAV_RELEASE_DIR})
target_link_options(dlfcn_baseline INTERFACE
  "LINKER:--push-state,--no-as-needed" "LINKER:-l:libdl.so.2" "LINKER:--pop-state")

# A shipped library exports TAVIPluginMain alone (exports.map), wherever it is
# defined: the branded plug-ins take it from the framework's static library.
function(tav_link_as_guest name)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${TAV_RELEASE_DIR}/exports.map)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${TAV_RELEASE_DIR}/exports.map)
endfunction()
