// The program's name and version, as the mode line, "$progname",
// "$version" and --version show them.
#pragma once

namespace norvik {

constexpr char PROGRAM_NAME[] = "Norvik";
constexpr char PROGRAM_VERSION[] = "3.12";

}  // namespace norvik
