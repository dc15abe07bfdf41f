/*
 * Writes the text for a help, version or error result of the parser and returns the exit status. A
 * run request falls through to the empty optional, which tells the caller that nothing was
 * answered.
 */
#include "shell/command_answer.h"

std::optional<int> answerWithoutShow(const CommandLine& command, std::FILE* out, std::FILE* err,
                                     const char* errorHint) {
    switch (command.action) {
        case CommandAction::Help:
            std::fputs(usageText(), out);
            return 0;
        case CommandAction::Version:
            std::fprintf(out, "halvex3 %s\n", HALVEX_VERSION);
            return 0;
        case CommandAction::Error:
            std::fprintf(err, "halvex3: %s\n", command.error.c_str());
            if (errorHint) std::fprintf(err, "%s\n", errorHint);
            return 2;
        case CommandAction::Run:
            break;
    }
    return std::nullopt;
}
