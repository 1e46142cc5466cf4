# Install-time step for one configuration file, run by `cmake --install` (see CMakeLists.txt).
# Writes VQ_CONFIG_SOURCE as VQ_CONFIG_DIR/<its name> only where no such file exists, or where the
# file there is still the default that an earlier install shipped as VQ_CONFIG_DEFAULT: an
# administrator's edits survive a reinstall and an upgrade. The caller installs the new default as
# VQ_CONFIG_DEFAULT after this step, so that the next install can tell an edited file from it.
get_filename_component(_vq_name "${VQ_CONFIG_SOURCE}" NAME)
set(_vq_installed "$ENV{DESTDIR}${VQ_CONFIG_DIR}/${_vq_name}")
set(_vq_previous "$ENV{DESTDIR}${VQ_CONFIG_DEFAULT}")

set(_vq_write TRUE)
if(EXISTS "${_vq_installed}")
  file(SHA256 "${_vq_installed}" _vq_have)
  file(SHA256 "${VQ_CONFIG_SOURCE}" _vq_new)
  set(_vq_old "")
  if(EXISTS "${_vq_previous}")
    file(SHA256 "${_vq_previous}" _vq_old)
  endif()
  if(NOT _vq_have STREQUAL _vq_new AND NOT _vq_have STREQUAL _vq_old)
    set(_vq_write FALSE)
  endif()
endif()

if(_vq_write)
  # file(INSTALL) adds DESTDIR itself and records the file in the install manifest.
  file(INSTALL DESTINATION "${VQ_CONFIG_DIR}" TYPE FILE
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES "${VQ_CONFIG_SOURCE}")
else()
  message(STATUS "Keeping: ${_vq_installed} (edited; this version's default is "
                 "${VQ_CONFIG_DEFAULT})")
endif()
