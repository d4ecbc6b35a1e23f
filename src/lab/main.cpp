// iklab: measures the inverse-kinematics methods on a scene and prints a table.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "lab/lab.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return Lab::run_lab(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
