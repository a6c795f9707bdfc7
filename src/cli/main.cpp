#include "cli/commands.h"
#include "fs/access/value_rules.h"
#include "large_pages.h"

#include <QCoreApplication>

#include <iostream>

namespace {

// Standard output carries the command's result (JSON with --json) and
// nothing else: what a library has to say goes to the error stream, as text
// that cannot drive the terminal.
void libraryMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const std::string text = message.toStdString();
    std::cerr << "lockstep: " << (type == QtDebugMsg || type == QtInfoMsg ? "" : "warning: ")
              << lockstep::echoedValue(text, text.size()) << std::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    lockstep::keepMemoryForReuse();
    qInstallMessageHandler(libraryMessage);
    // Image decoding finds its format plugins through the application object.
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return lockstep::cli::runCommandLine(args, {std::cout, std::cerr});
}
