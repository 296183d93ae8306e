# Link with lld when it is installed (scripts/setup.sh installs it): the test
# programs are large sanitizer builds, and lld links them about four times
# faster than the default linker, which shortens the end of every build.
find_program(VORN_LLD ld.lld)
if(VORN_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# A shared library is recorded as needed only when something linked uses it:
# every library a process maps costs start-up time, and the DWG worker (a
# process per file) uses few of the libraries the window links.
add_link_options(LINKER:--as-needed)
