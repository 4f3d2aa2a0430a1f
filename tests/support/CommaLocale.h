// A process locale whose decimal separator is a comma, for the time of a test, and the C locale
// back afterwards. When the system has none, one is made with localedef in a private folder;
// available() is false when that fails too.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class CommaLocale {
public:
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            if (use(name)) return;
        }
        std::error_code error;
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qel-test-locales";
        std::filesystem::create_directories(dir, error);
        if (!std::filesystem::exists(dir / "de_DE.UTF-8")) {
            const std::string command = "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8")) {
                std::setlocale(LC_ALL, "C");
                return;
            }
        }
        setenv("LOCPATH", dir.c_str(), 1);
        m_ownPath = true;
        if (!use("de_DE.UTF-8")) std::setlocale(LC_ALL, "C");
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        if (m_ownPath) unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool available() const { return m_available; }

private:
    bool use(const char* name)
    {
        if (std::setlocale(LC_ALL, name) == nullptr) return false;
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        m_available = std::string(text) == "1,5";
        return m_available;
    }

    bool m_available = false;
    bool m_ownPath = false;
};

}  // namespace testing_support
