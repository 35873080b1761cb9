# Warnings and common settings for Orlavo's own targets.
function(orlavo_target_defaults target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    if(ORLAVO_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${target} PUBLIC
        ORLAVO_VERSION_STRING="${PROJECT_VERSION}")
endfunction()

# A static library for one folder of the source tree.
function(orlavo_add_library target)
    add_library(${target} STATIC ${ARGN})
    orlavo_target_defaults(${target})
    target_link_libraries(${target} PUBLIC juce_modules)
endfunction()
