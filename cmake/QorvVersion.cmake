# qorv_add_version_record(<target> PRODUCT_VERSION <text> FILE_VERSION <text>
#                         [SPECIAL_BUILD <text>])
# Gives a library or program its version record: an ELF note in the section
# ".note.qorv.version", note name "Qorv", type 1, whose descriptor holds
# "ProductVersion=<text>\0FileVersion=<text>\0SpecialBuild=<text>\0" (keys whose value
# is not given are left out). nqtTraceFileVersionInfo reads it back. The note is
# generated as a small C source with the bytes spelled out, so no text needs escaping.
function(qorv_add_version_record target)
  cmake_parse_arguments(ARG "" "PRODUCT_VERSION;FILE_VERSION;SPECIAL_BUILD" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qorv_add_version_record: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(bytes "")
  foreach(pair "ProductVersion;PRODUCT_VERSION" "FileVersion;FILE_VERSION"
               "SpecialBuild;SPECIAL_BUILD")
    list(GET pair 0 key)
    list(GET pair 1 argument)
    if(DEFINED ARG_${argument})
      string(HEX "${key}=${ARG_${argument}}" hex)
      string(REGEX MATCHALL ".." hex "${hex}")
      list(APPEND bytes ${hex} 00)
    endif()
  endforeach()
  if(bytes STREQUAL "")
    message(FATAL_ERROR "qorv_add_version_record: ${target} is given no version")
  endif()
  # One ".byte" directive per 16 values keeps the generated lines short.
  set(directives "")
  set(line "")
  foreach(byte ${bytes})
    list(APPEND line "0x${byte}")
    list(LENGTH line count)
    if(count EQUAL 16)
      list(JOIN line "," line)
      string(APPEND directives "        \"    .byte ${line}\\n\"\n")
      set(line "")
    endif()
  endforeach()
  if(line)
    list(JOIN line "," line)
    string(APPEND directives "        \"    .byte ${line}\\n\"\n")
  endif()

  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.c)
  file(CONFIGURE OUTPUT ${source} CONTENT [[
/* Version record of @target@, made by qorv_add_version_record. */
__asm__(".pushsection .note.qorv.version,\"a\",%note\n"
        ".balign 4\n"
        ".long 5\n"        /* name size: "Qorv" and its terminator */
        ".long 2f - 1f\n"  /* descriptor size */
        ".long 1\n"        /* type */
        ".asciz \"Qorv\"\n"
        ".balign 4\n"
        "1:\n"
@directives@        "2:\n"
        ".balign 4\n"
        ".popsection\n");
]] @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
