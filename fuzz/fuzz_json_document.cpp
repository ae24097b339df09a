// Fuzz target for the JSON reader and the pattern checks.
//
// Any input: the document is built over the bytes (which end exactly where the
// input does, so the address sanitizer catches a read past the end), the
// error position is asked for, and the whole tree is walked. A valid text then
// goes through the loader's steps (sizes, playfield, rows); a pattern that
// loads is written back and read again, and must come back the same. A failed
// check aborts.
//
// The unit tests include this file and run it over fuzz/seeds/ and
// fuzz/regressions/ (inputs that once found a fault), so those stay checked
// in every build.
#include "core/playfield.h"
#include "patterns/json_document.h"
#include "patterns/pattern_file.h"
#include "platform/base/archive.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

namespace
{

// Keeps the fuzzer within its memory limit; bigger patterns are only checked
// up to the construction of the playfield.
constexpr std::int64_t kMaxCells = std::int64_t{1} << 20;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Visits every node without recursion, asking each for its kind and text.
void Walk(const CJsonNode& root)
{
    std::vector<const CJsonNode*> pending{&root};
    while (!pending.empty())
    {
        const CJsonNode* node = pending.back();
        pending.pop_back();
        const int kind = node->GetKind();
        Check(kind >= kJsonObject && kind <= kJsonNull);
        if (kind == kJsonObject || kind == kJsonArray)
        {
            Check(node->GetText().empty());
            for (std::size_t i = 0; i < node->GetCount(); ++i)
                pending.push_back(&node->GetAt(i));
            if (kind == kJsonObject && node->GetCount() > 0)
            {
                const std::string name(node->GetName(0));
                Check(&node->Find(name.c_str()) == &node->GetAt(0) ||
                      name.find('\0') != std::string::npos);
            }
        }
        else if (kind != kJsonNull)
        {
            Check(!node->GetText().empty());
        }
    }
}

void RoundTrip(const CPlayfield& playfield)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WritePatternFile(ar, playfield);
        ar.Close();
    }
    const auto length = static_cast<std::size_t>(file.GetLength());
    BYTE* bytes = file.Detach();
    {
        const CJsonDocument again(bytes, bytes + length);
        Check(again.m_nStatus == kJsonValid);
        const std::unique_ptr<CPlayfield> copy = BuildPatternPlayfield(again, false);
        Check(copy->m_nWidth == playfield.m_nWidth && copy->m_nHeight == playfield.m_nHeight);
        Check(copy->m_nPopulation == playfield.m_nPopulation);
        for (int y = 0; y < playfield.m_nHeight; ++y)
        {
            for (int x = 0; x < playfield.m_nWidth; ++x)
            {
                const bool alive = playfield.m_current[y][x] == kCellAlive;
                Check(copy->m_current[y][x] == (alive ? kCellAlive : kCellEmpty));
            }
        }
    }
    std::free(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> text(data, data + size);
    const CJsonDocument doc(text.data(), text.data() + text.size());
    int line = 0;
    int pos = 0;
    const std::string where = doc.GetErrorPosition(line, pos);
    Check(line >= 0 && pos >= 0);
    Check(doc.m_nStatus >= kJsonValid && doc.m_nStatus <= kJsonDuplicateName);
    Walk(doc);
    if (doc.m_nStatus != kJsonValid)
    {
        Check(doc.m_nStatus == kJsonNothingRead || doc.GetPosition() <= doc.GetTextEnd());
        return 0;
    }
    Check(line == 0 && pos == 0);

    try
    {
        const CPatternSize sizeOf = ReadPatternSize(doc);
        const std::int64_t cells = std::int64_t{sizeOf.nWidth} * sizeOf.nHeight;
        if (sizeOf.nWidth > 0 && sizeOf.nHeight > 0 && cells > kMaxCells)
            return 0;
        const std::unique_ptr<CPlayfield> playfield = BuildPatternPlayfield(doc, (size & 1) != 0);
        Check(playfield->m_history.size() == 1);
        Check(playfield->m_history[0] == playfield->m_nPopulation);
        RoundTrip(*playfield);
    }
    catch (const std::exception&)
    {
        // The loader's refusals: shown to the user, nothing to check here.
    }
    return 0;
}
