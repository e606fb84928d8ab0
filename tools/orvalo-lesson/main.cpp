/*
 * Runs LessonTool on the command-line arguments and returns its result as the exit status.
 */
#include "LessonTool.h"

#include <iostream>

int main(int argc, char** argv) {
    orvalo::LessonTool tool(std::cout, std::cerr);
    // Starting at argv + 1 leaves out the program name.
    return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
