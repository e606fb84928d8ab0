#include "ServerCli.h"

#include <iostream>

int main(int argc, char** argv) {
    orvalo::ServerCli cli(std::cout, std::cerr);
    return cli.run(std::vector<std::string>(argv + 1, argv + argc));
}
