#pragma once
// Commands whose target is not built yet: each does nothing (or only its built part) until
// the target exists and the command is wired. The list only shrinks; a test keeps it honest.

#include <array>

enum class CommandSource {
    FunctionButton,   // a function id of the toolbars
    MainMenu,         // an item of the main menu
    BoardEvent,       // a board event code
    Step,             // one step of a function id that otherwise acts
};

struct PendingCommand {
    CommandSource source;
    int id;
    const char* waitsFor;
};

// Every command acts now: the list is empty.
inline constexpr std::array<PendingCommand, 0> kPendingCommands{};

constexpr bool IsPendingCommand(CommandSource source, int id)
{
    for (const PendingCommand& c : kPendingCommands)
        if (c.source == source && c.id == id)
            return true;
    return false;
}
