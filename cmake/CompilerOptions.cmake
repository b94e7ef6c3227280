set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

include_directories(${PROJECT_SOURCE_DIR})
add_compile_options(-Wall -Wextra -Wshadow -Werror)
# Every build must compute the same bytes.
add_compile_options(-ffp-contract=off)
# Source positions that reach the binary are relative to the tree.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

if(H264_SANITIZERS)
    add_compile_options(-fsanitize=${H264_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${H264_SANITIZERS})
endif()
if(H264_FUZZ AND H264_SANITIZERS)
    # Edges guide the fuzzers. Tracing comparisons too would cost most of the time, and find nothing in a bitstream.
    add_compile_options(-fsanitize-coverage=inline-8bit-counters,pc-table
                        -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/unguided.txt)
endif()

if(WIN32)
    # GCC does not align the Windows stack for 32-byte spills.
    add_compile_options(-Wa,-muse-unaligned-vector-move)
    add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
    add_link_options(-static)
endif()
