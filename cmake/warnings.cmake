# Warnings for the project's own code; CI adds CMAKE_COMPILE_WARNING_AS_ERROR.
# Imported targets (GoogleTest) come in as system headers.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
endif()
