// The desktop files: the menu entry passes desktop-file-validate and names
// only MIME types that shared-mime-info or our own package declares, the
// package is well-formed XML that update-mime-database accepts with every glob
// in place, and the manual page formats without a warning. Each check is
// skipped when its tool is not installed (scripts/deps.sh installs them).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace
{
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kResDir = std::string(BRIMORA_SOURCE_DIR) + "/res";
const std::string kDesktopFile = kResDir + "/com.vandrel.Brimora.desktop";
const std::string kMimeFile = kResDir + "/brimora-mime.xml";
const std::string kManPage = kResDir + "/brimora.6";

bool HasTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its exit status, with standard output and error in `output`.
int RunShell(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The values of `key` in the desktop entry, split at ';'.
std::set<std::string> DesktopList(const std::string& key)
{
    std::set<std::string> values;
    std::istringstream lines(ReadFile(kDesktopFile));
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::istringstream items(line.substr(key.size() + 1));
        for (std::string item; std::getline(items, item, ';');)
            if (!item.empty())
                values.insert(item);
    }
    return values;
}

// The MIME types a shared-mime-info package declares.
std::set<std::string> DeclaredTypes(const std::string& xml)
{
    std::set<std::string> types;
    const std::regex type("<mime-type type=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), type); it != std::sregex_iterator();
         ++it)
        types.insert((*it)[1]);
    return types;
}

TEST(DesktopFilesTest, DesktopEntryValidates_OpensAFile_AndNamesEveryPatternType)
{
    EXPECT_EQ(DesktopList("Exec"), std::set<std::string>{"brimora %f"});
    const std::set<std::string> types = DesktopList("MimeType");
    EXPECT_EQ(types,
              (std::set<std::string>{"application/x-brimora-gameoflife", "application/x-life-rle",
                                     "application/x-life-plaintext", "application/x-life-106"}));
    // Every type named is declared by us or by shared-mime-info.
    std::set<std::string> declared = DeclaredTypes(ReadFile(kMimeFile));
    const std::string system = "/usr/share/mime/packages/freedesktop.org.xml";
    if (std::filesystem::exists(system))
        declared.merge(DeclaredTypes(ReadFile(system)));
    for (const std::string& type : types)
        EXPECT_TRUE(declared.count(type) == 1) << type << " is declared nowhere";

    if (!HasTool("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    std::string output;
    EXPECT_EQ(RunShell("desktop-file-validate '" + kDesktopFile + "'", output), 0) << output;
    EXPECT_THAT(output, IsEmpty());
}

TEST(DesktopFilesTest, MimePackageIsWellFormed_DeclaresWhatSharedMimeInfoLacks)
{
    const std::string xml = ReadFile(kMimeFile);
    const std::string system = "/usr/share/mime/packages/freedesktop.org.xml";
    if (std::filesystem::exists(system))
    {
        // Ours are new types: none is one shared-mime-info has already.
        const std::set<std::string> theirs = DeclaredTypes(ReadFile(system));
        for (const std::string& type : DeclaredTypes(xml))
            EXPECT_EQ(theirs.count(type), 0u) << type;
    }
    if (!HasTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    std::string output;
    std::string command = "xmllint --noout";
    // The schema, where a system ships one.
    for (const char* schema : {"/usr/share/shared-mime-info/shared-mime-info.xsd",
                               "/usr/share/xml/shared-mime-info/shared-mime-info.xsd"})
        if (std::filesystem::exists(schema))
            command += std::string(" --schema ") + schema;
    EXPECT_EQ(RunShell(command + " '" + kMimeFile + "'", output), 0) << output;
}

TEST(DesktopFilesTest, MimePackageBuildsADatabase_WithEveryGlobAndNoError)
{
    if (!HasTool("update-mime-database"))
        GTEST_SKIP() << "update-mime-database is not installed";
    char pattern[] = "/tmp/brimora-mime-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::filesystem::path root(made);
    std::filesystem::create_directories(root / "packages");
    std::filesystem::copy_file(kMimeFile, root / "packages" / "brimora.xml");
    std::string output;
    EXPECT_EQ(RunShell("update-mime-database '" + root.string() + "'", output), 0) << output;
    EXPECT_THAT(output, Not(HasSubstr("Error"))) << output;
    const std::string globs = ReadFile((root / "globs2").string());
    for (const char* glob : {"application/x-brimora-gameoflife:*.gameoflife",
                             "application/x-life-rle:*.rle", "application/x-life-plaintext:*.cells",
                             "application/x-life-106:*.lif", "application/x-life-106:*.life"})
        EXPECT_THAT(globs, HasSubstr(glob));
    // The first bytes tell a Life RLE file from an RLE image of the same glob.
    const std::string magic = ReadFile((root / "magic").string());
    EXPECT_THAT(magic, HasSubstr("application/x-life-rle"));
    EXPECT_THAT(magic, HasSubstr("#Life 1.06"));
    std::filesystem::remove_all(root);
}

TEST(ManPageTest, NamesEveryOptionAndTheNewKeys_FormatsWithoutWarnings)
{
    const std::string page = ReadFile(kManPage);
    // Options as roff writes them (\- for a dash), and a few keys and buttons.
    for (const char* text :
         {"\\-\\-run", "\\-\\-size", "\\-\\-output", "\\-\\-help", "\\-\\-version",
          ".SH EXIT STATUS", "Ctrl+Z", "Ctrl+R", "F11", "Home", "Wheel", "Middle button"})
        EXPECT_THAT(page, HasSubstr(text));
    if (!HasTool("groff"))
        GTEST_SKIP() << "groff is not installed";
    std::string output;
    EXPECT_EQ(RunShell("groff -ww -man -Tutf8 -z '" + kManPage + "'", output), 0) << output;
    EXPECT_THAT(output, IsEmpty());
}

} // namespace
