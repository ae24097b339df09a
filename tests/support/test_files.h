// Helpers for the tests that read and write files: exact-size byte buffers
// (so that the address sanitizer catches any read past the end of a text) and
// temporary files. Plain C++, for the test binaries of every layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The bytes of `text` in a heap block of exactly that size.
inline std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class CTempDir
{
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    // Writes `content` to the file `name` in the directory; returns its path.
    std::filesystem::path Write(const std::string& name, std::string_view content) const;

private:
    std::filesystem::path m_path;
};

// The whole content of a file (empty when it can't be read).
std::string ReadWholeFile(const std::filesystem::path& path);

// Runs `check` in a child process that has no superuser rights (as the user
// nobody when the tests run as root, so that file permissions bind it); true
// when it returned true.
bool RunUnprivileged(const std::function<bool()>& check);
