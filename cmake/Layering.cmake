# vorn_check_layering(): fails configuration when a folder's target uses a
# target of a folder that comes later in VORN_FOLDERS, or when the codec
# (kestrand) uses any viewer target other than vorn_base. Third-party targets
# are not checked. Call it after every folder has been added.
function(vorn_check_layering)
  get_property(_targets GLOBAL PROPERTY VORN_LAYERED_TARGETS)
  # The position of each target's folder in VORN_FOLDERS.
  foreach(target IN LISTS _targets)
    get_property(_folder TARGET ${target} PROPERTY VORN_FOLDER)
    list(FIND VORN_FOLDERS "${_folder}" _rank)
    set(_rank_${target} ${_rank})
    set(_folder_${target} ${_folder})
  endforeach()
  foreach(target IN LISTS _targets)
    get_target_property(_direct ${target} LINK_LIBRARIES)
    get_target_property(_interface ${target} INTERFACE_LINK_LIBRARIES)
    set(_deps)
    foreach(dep IN LISTS _direct _interface)
      if(dep AND NOT dep MATCHES "-NOTFOUND$")
        list(APPEND _deps ${dep})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES _deps)
    foreach(dep IN LISTS _deps)
      if(NOT DEFINED _rank_${dep})
        continue()  # third-party
      endif()
      if(target STREQUAL "kestrand" AND NOT dep STREQUAL "vorn_base")
        message(FATAL_ERROR
          "Layering: the codec target kestrand (${_folder_${target}}) links ${dep} (${_folder_${dep}}), "
          "but the codec may link only vorn_base and third-party libraries.")
      endif()
      if(NOT _rank_${dep} LESS _rank_${target})
        message(FATAL_ERROR
          "Layering: ${target} (${_folder_${target}}) links ${dep} (${_folder_${dep}}), "
          "but ${_folder_${dep}} does not come before ${_folder_${target}} in VORN_FOLDERS.")
      endif()
    endforeach()
  endforeach()
endfunction()
