// What a person who started qel with its window sees of a start-up that failed: a window with
// the console's Error and FatalError lines up to the failure, with the Warnings among them that
// name a file (a missing import file, say), and the advice of the console,
// until qel is asked to end (Ctrl+C, SIGTERM, or closing that window). The display itself may
// not exist yet when the start fails, so the window is one of the host's tool windows: shown
// by the display's video thread when the display window is open, else on a thread of its own.
#pragma once

#include <string>
#include <vector>

namespace MAIN {

class CStartFailureWindow {
public:
    // Keeps the console's Error and FatalError lines and the Warnings that name a file from now
    // on (the last few of them).
    static void listen();
    // The start-up failed: shows the lines and the advice. Any thread, once.
    static void show(const std::string& advice);
    // Takes the window down and stops listening.
    static void close();

    // The lines the window shows, the advice last (tests).
    static std::vector<std::string> shownLines();
    // Whether the window is up: shown by a video thread (tests).
    static bool isShown();
};

}  // namespace MAIN
