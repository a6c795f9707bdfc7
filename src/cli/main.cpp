#include "cli/commands.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    // Image decoding finds its format plugins through the application object.
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return lockstep::cli::runCommandLine(args, {std::cout, std::cerr});
}
