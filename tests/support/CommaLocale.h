// A process locale whose decimal separator is a comma, for the time of a test, and the C locale
// back afterwards. available() is false when the system has no such locale.
#pragma once

#include <clocale>
#include <cstdio>
#include <string>

namespace testing_support {

class CommaLocale {
public:
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) == nullptr) continue;
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", 1.5);
            if (std::string(text) == "1,5") {
                m_available = true;
                return;
            }
        }
        std::setlocale(LC_ALL, "C");
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool available() const { return m_available; }

private:
    bool m_available = false;
};

}  // namespace testing_support
