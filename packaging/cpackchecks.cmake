# Read by cpack before it packs: what a package needs that cpack itself would only warn about.
if(CPACK_GENERATOR STREQUAL "DEB")
  # Without it cpack says one line and packs anyway, with Depends that lack the Qt libraries: a package that
  # installs and then does not start.
  # On the PATH, where dpkg-shlibdeps finds the tools it runs in turn.
  find_program(CHOMPO_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
  if(NOT CHOMPO_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing, so the package's dependencies on the libraries the program "
                        "links cannot be found. Install it (apt-get install dpkg-dev) and run cpack again.")
  endif()
endif()
