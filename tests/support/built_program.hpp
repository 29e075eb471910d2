// The path of the built program that a test program runs. A test program that runs one
// states it in CMake with vistrel_built_program(<test> <program>), which generates the
// definition; no other source names the build folder, so those compile the same in any
// clone of the repository (and a compiler cache shares them between clones).
#pragma once

namespace vistrel::test_support {

extern const char* const built_program;

}  // namespace vistrel::test_support
