// A temporary folder for one test, removed with everything in it at the end. While it lives
// it is also the process's temporary folder (TMPDIR), so that what the test starts makes its
// own temporary folders inside it and they go with it: the child of a death test, which
// ends in abort before it could clean up, or a program the test runs.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace testing_support {

class TemporaryFolder {
public:
    // Made in the temporary folder of the moment, named prefix and six random characters.
    explicit TemporaryFolder(const char* prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
        if (const char* previous = std::getenv("TMPDIR")) m_previous = previous;
        if (!m_path.empty()) ::setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~TemporaryFolder()
    {
        if (m_previous) {
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_previous;
};

}  // namespace testing_support
