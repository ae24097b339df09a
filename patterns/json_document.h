// A small validating JSON reader that works in place on a read-only mapping of
// one whole file (or on a caller's byte range).
//
// The text accepted is RFC 8259 JSON with three differences: the top-level
// value must be an object or an array; a member name is the raw bytes up to the
// next quote (no escapes); and a name may occur only once in an object. The
// whole text is checked in one pass, and a tree of CJsonNode is built whose
// scalar nodes point into the text; nothing is copied, decoded or converted.
//
// The document never throws for bad input: the outcome is m_nStatus. Running
// out of memory while the tree is built raises CMemoryException, and so does a
// tree that would pass kJsonTreeBudget: a text of tiny values (50 MB of
// `[0,0,...`) would otherwise take many times its own size. Containers nested
// deeper than kJsonMaxDepth are a syntax error at the bracket that passes the
// bound (GetErrorReason says so); below it the parser keeps its own stack and
// the tree is torn down without recursion.
#pragma once

#include "patterns/mapped_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CJsonNodeList;
class CJsonParser;

// The most memory, in bytes, that one document's tree may take: its nodes,
// container lists, member names and the parser's stack, as allocated. About
// 1.4 million scalar values or 250 000 nested containers; the tree of the
// largest pattern file (65 535 rows) takes about 1.6 MB.
inline constexpr std::size_t kJsonTreeBudget = std::size_t{32} << 20;

// The deepest nesting read, the top-level container being depth 1: far past
// any pattern file's 2, and within kJsonTreeBudget however the levels are
// made, so that nesting alone is never reported as memory that ran out.
inline constexpr std::size_t kJsonMaxDepth = 100'000;

// Kinds returned by CJsonNode::GetKind.
enum : int
{
    kJsonObject = 0,
    kJsonArray = 1,
    kJsonNumber = 2,
    kJsonBoolean = 3,
    kJsonString = 4,
    kJsonNull = 5, // also the empty node of a failed lookup
};

// Status codes of CJsonDocument::m_nStatus.
enum : int
{
    kJsonValid = 0,
    kJsonNothingRead = 1, // the file can't be opened or mapped, or is empty
    kJsonSyntaxError = 2,
    kJsonStringError = 3,   // inside a string value
    kJsonNumberError = 4,   // inside a number value
    kJsonDuplicateName = 5, // a member name occurs twice in one object
};

// One value of the text. A string, number or boolean holds its span in the
// text (a string's span includes both quotes); an object or array owns its
// children (and an object the parallel list of member names); null holds
// nothing. Nodes point into their document's text: none may be used after the
// document is destroyed.
class CJsonNode
{
public:
    CJsonNode() = default;
    // Frees the whole subtree, iteratively: any depth is safe.
    ~CJsonNode();
    CJsonNode(CJsonNode&& other) noexcept;
    CJsonNode& operator=(CJsonNode&& other) noexcept;
    CJsonNode(const CJsonNode&) = delete;
    CJsonNode& operator=(const CJsonNode&) = delete;

    // The member called `name` (compared byte for byte with the raw name in
    // the text), or the shared empty node (kind 5) when there is none or this
    // node is not an object. Never null.
    [[nodiscard]] const CJsonNode& Find(const char* name) const;
    // kJsonObject ... kJsonNull.
    [[nodiscard]] int GetKind() const;

    // Children of an object or array (0 for any other node); 0 <= i < count.
    [[nodiscard]] std::size_t GetCount() const;
    [[nodiscard]] const CJsonNode& GetAt(std::size_t i) const;
    // The raw name of member i of an object (0 <= i < count).
    [[nodiscard]] std::string_view GetName(std::size_t i) const;

    // The span of a string, number or boolean; both null for other nodes.
    [[nodiscard]] const std::uint8_t* GetBegin() const;
    [[nodiscard]] const std::uint8_t* GetEnd() const;
    // Whether a string holds an escape, that is any backslash (false for
    // every other node).
    [[nodiscard]] bool HasEscapes() const;
    // The span as characters (empty for other nodes).
    [[nodiscard]] std::string_view GetText() const;

private:
    friend class CJsonDocument;
    friend class CJsonParser;

    // Makes this (empty) node a container; an object also gets a name list.
    void MakeContainer(bool object);
    void SetSpan(const std::uint8_t* begin, const std::uint8_t* end);
    void Release() noexcept;
    // Takes over other's pointers and flags (this node owns nothing yet) and
    // leaves other an empty span.
    void TakeFrom(CJsonNode& other) noexcept;

    struct CSpan
    {
        const std::uint8_t* pBegin;
        const std::uint8_t* pEnd;
    };
    // The two pointers of a node: a span, or (m_bContainer) the owned list.
    union
    {
        CSpan m_span = {nullptr, nullptr};
        CJsonNodeList* m_pList;
    };
    bool m_bContainer = false;
    bool m_bEscaped = false; // a string with an escape in it
};

// What a container owns: its child nodes and, for an object, the position of
// each member name (the byte after its opening quote). The link is only used
// while a tree is freed.
class CJsonNodeList
{
public:
    std::vector<CJsonNode> m_children;
    std::vector<const std::uint8_t*> m_names;
    bool m_bObject = false;
    CJsonNodeList* m_pNextToFree = nullptr;
};

class CJsonDocument : public CJsonNode
{
public:
    // Opens and maps the file, checks the whole text and builds the tree.
    // Status 1 also when the file changed while it was read (see
    // CMappedFile): GetFileFailure then says so.
    explicit CJsonDocument(const std::filesystem::path& path);
    // Checks the bytes [begin, end) the same way; they are not copied and must
    // outlive the document. An empty range gives status 1, like an empty file.
    CJsonDocument(const std::uint8_t* begin, const std::uint8_t* end);
    // Closes the mapping, then frees the tree.
    ~CJsonDocument();
    CJsonDocument(const CJsonDocument&) = delete;
    CJsonDocument& operator=(const CJsonDocument&) = delete;

    // Where a rejected text went wrong. Fills the 1-based line and position
    // (a tab before the error counts as the distance to the next multiple of
    // 8 plus one) and returns the bytes of that line. Without an error, or
    // when the reader stopped at the end of the text, line and pos are 0 and
    // the text is "(no error)", "(no data)" or "(error pos not detected -
    // missing a closing element)".
    [[nodiscard]] std::string GetErrorPosition(int& line, int& pos) const;
    // The same, with at most `maxBytes` bytes of the line copied (its first
    // ones): a text on one long line is never copied whole.
    [[nodiscard]] std::string GetErrorPosition(int& line, int& pos, std::size_t maxBytes) const;
    // What a rejected text's message says after its position: "nested too
    // deeply" for nesting past kJsonMaxDepth, else "" (the position and the
    // line tell the rest).
    [[nodiscard]] const char* GetErrorReason() const;

    // Whether the mapped file is still what was read (CMappedFile::
    // CheckUnchanged): a caller that reads spans of the tree after the
    // constructor asks again once it is done with them. True for a document
    // over a caller's bytes.
    [[nodiscard]] bool CheckFileUnchanged() { return m_file.CheckUnchanged(); }
    // Why the file gave status 1, or was found changed: the mapping's failure
    // and its text (EMappedFileFailure::none and "" when there is none).
    [[nodiscard]] EMappedFileFailure GetFileFailure() const { return m_file.GetFailure(); }
    [[nodiscard]] std::string GetFileFailureText() const { return m_file.GetFailureText(); }

    // Where parsing stands: after a failed parse, where it stopped.
    [[nodiscard]] const std::uint8_t* GetPosition() const { return m_pCurrent; }
    [[nodiscard]] const std::uint8_t* GetTextBegin() const { return m_pBegin; }
    [[nodiscard]] const std::uint8_t* GetTextEnd() const { return m_pEnd; }

    int m_nStatus = kJsonNothingRead;

private:
    void Parse();

    const std::uint8_t* m_pBegin = nullptr;
    const std::uint8_t* m_pEnd = nullptr;
    const std::uint8_t* m_pCurrent = nullptr;
    bool m_bNestedTooDeeply = false;
    CMappedFile m_file;
};
