#include <string>
#include <vector>

#include "app/runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return pp::run_program(args);
}
