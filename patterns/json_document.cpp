#include "patterns/json_document.h"

#include "patterns/error_position.h"
#include "patterns/json_scan.h"
#include "platform/base/archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

namespace
{

using Byte = std::uint8_t;

constexpr bool IsWhitespace(Byte c)
{
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
}

constexpr bool IsDigit(Byte c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsHexDigit(Byte c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The bytes of a member name, from its first byte up to its closing quote,
// which the text is known to hold.
std::string_view NameAt(const Byte* name)
{
    const Byte* q = name;
    while (*q != '"')
        ++q;
    return {reinterpret_cast<const char*>(name), static_cast<std::size_t>(q - name)};
}

// Whether the raw name at `name` (ended by its quote) equals the NUL-ended
// `wanted`.
bool NameEquals(const Byte* name, const char* wanted)
{
    for (std::size_t i = 0;; ++i)
    {
        const Byte w = static_cast<Byte>(wanted[i]);
        if (w == 0)
            return name[i] == '"';
        if (name[i] == '"' || name[i] != w)
            return false;
    }
}

// An object being parsed. Small objects check a new name against the earlier
// ones directly; past kHashFrom members a set of the names takes over, so
// that an object of many members doesn't cost the square of their number.
struct CFrame
{
    static constexpr std::size_t kHashFrom = 16;

    CJsonNodeList* pList = nullptr;
    std::unique_ptr<std::unordered_set<std::string_view>> pNameSet;

    // Adds the name [name, name + length); false when the object has it.
    bool AddName(const Byte* name, std::size_t length)
    {
        const std::string_view view(reinterpret_cast<const char*>(name), length);
        std::vector<const Byte*>& names = pList->m_names;
        if (pNameSet == nullptr && names.size() >= kHashFrom)
        {
            pNameSet = std::make_unique<std::unordered_set<std::string_view>>();
            pNameSet->reserve(names.size() * 2);
            for (const Byte* earlier : names)
                pNameSet->insert(NameAt(earlier));
        }
        if (pNameSet != nullptr)
        {
            if (!pNameSet->insert(view).second)
                return false;
        }
        else
        {
            for (const Byte* earlier : names)
            {
                if (NameAt(earlier) == view)
                    return false;
            }
        }
        names.push_back(name);
        return true;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// CJsonNode

CJsonNode::~CJsonNode()
{
    Release();
}

CJsonNode::CJsonNode(CJsonNode&& other) noexcept
{
    TakeFrom(other);
}

CJsonNode& CJsonNode::operator=(CJsonNode&& other) noexcept
{
    if (this != &other)
    {
        Release();
        TakeFrom(other);
    }
    return *this;
}

void CJsonNode::TakeFrom(CJsonNode& other) noexcept
{
    m_bContainer = other.m_bContainer;
    m_bEscaped = other.m_bEscaped;
    if (m_bContainer)
        m_pList = other.m_pList;
    else
        m_span = other.m_span;
    other.m_bContainer = false;
    other.m_bEscaped = false;
    other.m_span = {nullptr, nullptr};
}

void CJsonNode::Release() noexcept
{
    m_bEscaped = false;
    if (!m_bContainer)
    {
        m_span = {nullptr, nullptr};
        return;
    }
    // The lists still to be freed are chained through their own link, so a
    // tree of any depth is freed without recursion and without allocating.
    CJsonNodeList* pending = m_pList;
    pending->m_pNextToFree = nullptr;
    m_bContainer = false;
    m_span = {nullptr, nullptr};
    while (pending != nullptr)
    {
        CJsonNodeList* list = pending;
        pending = list->m_pNextToFree;
        for (CJsonNode& child : list->m_children)
        {
            if (child.m_bContainer)
            {
                child.m_pList->m_pNextToFree = pending;
                pending = child.m_pList;
                child.m_bContainer = false;
                child.m_span = {nullptr, nullptr};
            }
        }
        delete list; // its children own nothing any more
    }
}

void CJsonNode::MakeContainer(bool object)
{
    auto list = std::make_unique<CJsonNodeList>();
    list->m_bObject = object;
    Release();
    m_pList = list.release();
    m_bContainer = true;
}

void CJsonNode::SetSpan(const std::uint8_t* begin, const std::uint8_t* end)
{
    Release();
    m_span = {begin, end};
}

const CJsonNode& CJsonNode::Find(const char* name) const
{
    static const CJsonNode empty{};
    if (!m_bContainer || !m_pList->m_bObject)
        return empty;
    const std::vector<const Byte*>& names = m_pList->m_names;
    // After a failed parse the last name may have no value yet.
    const std::size_t count = std::min(names.size(), m_pList->m_children.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        if (NameEquals(names[i], name))
            return m_pList->m_children[i];
    }
    return empty;
}

int CJsonNode::GetKind() const
{
    if (m_bContainer)
        return m_pList->m_bObject ? kJsonObject : kJsonArray;
    if (m_span.pBegin == nullptr)
        return kJsonNull;
    switch (*m_span.pBegin)
    {
    case '"':
        return kJsonString;
    case 't':
    case 'f':
        return kJsonBoolean;
    default:
        return kJsonNumber;
    }
}

std::size_t CJsonNode::GetCount() const
{
    return m_bContainer ? m_pList->m_children.size() : 0;
}

const CJsonNode& CJsonNode::GetAt(std::size_t i) const
{
    return m_pList->m_children[i];
}

std::string_view CJsonNode::GetName(std::size_t i) const
{
    return NameAt(m_pList->m_names[i]);
}

const std::uint8_t* CJsonNode::GetBegin() const
{
    return m_bContainer ? nullptr : m_span.pBegin;
}

const std::uint8_t* CJsonNode::GetEnd() const
{
    return m_bContainer ? nullptr : m_span.pEnd;
}

bool CJsonNode::HasEscapes() const
{
    return m_bEscaped;
}

std::string_view CJsonNode::GetText() const
{
    if (m_bContainer || m_span.pBegin == nullptr)
        return {};
    return {reinterpret_cast<const char*>(m_span.pBegin),
            static_cast<std::size_t>(m_span.pEnd - m_span.pBegin)};
}

// ---------------------------------------------------------------------------
// The parser

// The single pass over the text. Every rule either completes and leaves the
// position after what it read, or sets the status and leaves the position on
// the byte where it stopped; the first error ends the parse.
class CJsonParser
{
public:
    CJsonParser(const Byte* begin, const Byte* end) : m_p(begin), m_end(end) {}

    // What the tree takes of kJsonTreeBudget, as allocated: a node in its
    // parent's list; a container's list, its allocation and its frame on the
    // stack; a member name's position and its entry in a large object's name
    // set. Growing sequences may hold up to twice that while they grow.
    static constexpr std::size_t kNodeBytes = sizeof(CJsonNode);
    static constexpr std::size_t kContainerBytes = sizeof(CJsonNodeList) + sizeof(CFrame) + 16;
    static constexpr std::size_t kNameBytes = sizeof(const Byte*) + 48;

    // Parses the whole text into `root`; returns the status.
    int ParseDocument(CJsonNode& root);
    [[nodiscard]] const Byte* Position() const { return m_p; }
    // Whether the parse stopped at a container past kJsonMaxDepth.
    [[nodiscard]] bool NestedTooDeeply() const { return m_bNestedTooDeeply; }

private:
    // Moves past whitespace; false when the end of the text is reached.
    bool SkipWhitespace()
    {
        while (m_p < m_end && IsWhitespace(*m_p))
            ++m_p;
        return m_p < m_end;
    }

    // The scalar rules; each returns 0 or the status of its error.
    // A string also tells whether it holds an escape.
    int ParseString(const Byte*& begin, bool& escaped);
    int ParseLiteral(bool& isNull);
    int ParseNumber();

    // Takes `bytes` of the budget; past it, the tree is refused as memory
    // that ran out.
    void Charge(std::size_t bytes)
    {
        if (bytes > m_nBudget)
            throw std::bad_alloc();
        m_nBudget -= bytes;
    }

    const Byte* m_p;
    const Byte* m_end;
    std::size_t m_nBudget = kJsonTreeBudget;
    bool m_bNestedTooDeeply = false;
};

// The most one level of nesting is charged: an object's member holding a
// container.
static_assert(kJsonMaxDepth * (CJsonParser::kContainerBytes + CJsonParser::kNodeBytes +
                               CJsonParser::kNameBytes) <
                  kJsonTreeBudget,
              "nesting to kJsonMaxDepth stays within the tree's budget");

int CJsonParser::ParseString(const Byte*& begin, bool& escaped)
{
    begin = m_p;
    escaped = false;
    ++m_p;
    for (;;)
    {
        m_p = FindStringSpecial(m_p, m_end);
        if (m_p == m_end)
            return kJsonStringError;
        const Byte c = *m_p;
        if (c == '"')
        {
            ++m_p;
            return kJsonValid;
        }
        if (c < 0x20)
            return kJsonStringError;
        // A backslash: one of the escapes of the standard must follow.
        escaped = true;
        ++m_p;
        if (m_p == m_end)
            return kJsonStringError;
        switch (*m_p)
        {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            ++m_p;
            break;
        case 'u':
            ++m_p;
            for (int i = 0; i < 4; ++i)
            {
                if (m_p == m_end || !IsHexDigit(*m_p))
                    return kJsonStringError;
                ++m_p;
            }
            break;
        default:
            return kJsonStringError;
        }
    }
}

int CJsonParser::ParseLiteral(bool& isNull)
{
    const char* literal = *m_p == 'n' ? "null" : *m_p == 't' ? "true" : "false";
    isNull = *m_p == 'n';
    for (const char* l = literal; *l != 0; ++l)
    {
        if (m_p == m_end || *m_p != static_cast<Byte>(*l))
            return kJsonSyntaxError;
        ++m_p;
    }
    return kJsonValid;
}

int CJsonParser::ParseNumber()
{
    if (*m_p == '-')
        ++m_p;
    if (m_p == m_end)
        return kJsonNumberError;
    if (*m_p == '0')
    {
        ++m_p;
        if (m_p < m_end && IsDigit(*m_p))
            return kJsonNumberError;
    }
    else if (IsDigit(*m_p))
    {
        while (m_p < m_end && IsDigit(*m_p))
            ++m_p;
    }
    else
    {
        return kJsonNumberError;
    }
    if (m_p < m_end && *m_p == '.')
    {
        ++m_p;
        if (m_p == m_end || !IsDigit(*m_p))
            return kJsonNumberError;
        while (m_p < m_end && IsDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E'))
    {
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        if (m_p == m_end || !IsDigit(*m_p))
            return kJsonNumberError;
        while (m_p < m_end && IsDigit(*m_p))
            ++m_p;
    }
    return kJsonValid;
}

int CJsonParser::ParseDocument(CJsonNode& root)
{
    if (!SkipWhitespace())
        return kJsonSyntaxError; // nothing but whitespace
    if (*m_p != '{' && *m_p != '[')
        return kJsonSyntaxError; // the top-level value must be a container

    // One frame per open container, innermost last; the value being read is
    // always the last child of the innermost one.
    std::vector<CFrame> stack;
    const auto open = [&](CJsonNode& node)
    {
        Charge(kContainerBytes);
        node.MakeContainer(*m_p == '{');
        stack.push_back(CFrame{node.m_pList, nullptr});
        ++m_p;
    };
    open(root);

    enum class Step
    {
        Opened,    // just past '{' or '['
        NextItem,  // at the start of a member or element
        AfterValue // a value of the innermost container is complete
    };
    Step step = Step::Opened;
    for (;;)
    {
        CFrame& frame = stack.back();
        CJsonNodeList& list = *frame.pList;
        const Byte closer = list.m_bObject ? '}' : ']';
        bool closed = false;
        switch (step)
        {
        case Step::Opened:
            if (!SkipWhitespace())
                return kJsonSyntaxError;
            if (*m_p == closer)
            {
                ++m_p;
                closed = true;
            }
            else
            {
                step = Step::NextItem;
            }
            break;

        case Step::NextItem:
        {
            if (!SkipWhitespace())
                return kJsonSyntaxError;
            if (list.m_bObject)
            {
                if (*m_p != '"')
                    return kJsonSyntaxError;
                const Byte* name = m_p + 1;
                const void* quote = std::memchr(name, '"', static_cast<std::size_t>(m_end - name));
                if (quote == nullptr)
                {
                    m_p = m_end;
                    return kJsonSyntaxError;
                }
                m_p = static_cast<const Byte*>(quote);
                Charge(kNameBytes);
                if (!frame.AddName(name, static_cast<std::size_t>(m_p - name)))
                    return kJsonDuplicateName; // on the name's closing quote
                ++m_p;
                if (!SkipWhitespace() || *m_p != ':')
                    return kJsonSyntaxError;
                ++m_p;
                if (!SkipWhitespace())
                    return kJsonSyntaxError;
            }
            Charge(kNodeBytes);
            CJsonNode& child = list.m_children.emplace_back();
            const Byte c = *m_p;
            if (c == '{' || c == '[')
            {
                if (stack.size() >= kJsonMaxDepth)
                {
                    m_bNestedTooDeeply = true;
                    return kJsonSyntaxError; // on the bracket past the bound
                }
                open(child); // invalidates frame and list
                step = Step::Opened;
                continue;
            }
            int status = kJsonValid;
            const Byte* begin = m_p;
            if (c == '"')
            {
                bool escaped = false;
                status = ParseString(begin, escaped);
                if (status == kJsonValid)
                {
                    child.SetSpan(begin, m_p);
                    child.m_bEscaped = escaped;
                }
            }
            else if (c == 'n' || c == 't' || c == 'f')
            {
                bool isNull = false;
                status = ParseLiteral(isNull);
                if (status == kJsonValid && !isNull)
                    child.SetSpan(begin, m_p);
            }
            else if (c == '-' || IsDigit(c))
            {
                status = ParseNumber();
                if (status == kJsonValid)
                    child.SetSpan(begin, m_p);
            }
            else
            {
                status = kJsonSyntaxError;
            }
            if (status != kJsonValid)
                return status;
            step = Step::AfterValue;
            break;
        }

        case Step::AfterValue:
            // Inside a container a value never ends the text.
            if (!SkipWhitespace())
                return kJsonSyntaxError;
            if (*m_p == ',')
            {
                ++m_p;
                step = Step::NextItem;
            }
            else if (*m_p == closer)
            {
                ++m_p;
                closed = true;
            }
            else
            {
                return kJsonSyntaxError;
            }
            break;
        }

        if (closed)
        {
            stack.pop_back();
            if (stack.empty())
            {
                // Nothing but whitespace may follow the top-level value.
                return SkipWhitespace() ? kJsonSyntaxError : kJsonValid;
            }
            step = Step::AfterValue;
        }
    }
}

// ---------------------------------------------------------------------------
// CJsonDocument

CJsonDocument::CJsonDocument(const std::filesystem::path& path)
{
    if (!m_file.Open(path))
        return;
    if (!m_file.Map(static_cast<std::uint32_t>(m_file.GetFileSize())))
        return;
    m_pBegin = m_file.GetData();
    m_pEnd = m_pBegin + m_file.GetFileSize();
    Parse();
    if (!m_file.CheckUnchanged())
    {
        // What was parsed is not the file: nothing was read.
        Release();
        m_nStatus = kJsonNothingRead;
        m_pBegin = nullptr;
        m_pEnd = nullptr;
        m_pCurrent = nullptr;
    }
}

CJsonDocument::CJsonDocument(const std::uint8_t* begin, const std::uint8_t* end)
{
    if (begin == nullptr || end <= begin)
        return;
    m_pBegin = begin;
    m_pEnd = end;
    Parse();
}

CJsonDocument::~CJsonDocument()
{
    // The mapping goes first (it is a member); the tree, the base, after it.
    m_file.Close();
}

void CJsonDocument::Parse()
{
    m_nStatus = kJsonSyntaxError;
    CJsonParser parser(m_pBegin, m_pEnd);
    try
    {
        m_nStatus = parser.ParseDocument(*this);
    }
    catch (const std::bad_alloc&)
    {
        // What was built is freed with the document; the framework's memory
        // exception tells the caller.
        throw CMemoryException();
    }
    m_pCurrent = parser.Position();
    m_bNestedTooDeeply = parser.NestedTooDeeply();
}

const char* CJsonDocument::GetErrorReason() const
{
    return m_nStatus == kJsonSyntaxError && m_bNestedTooDeeply ? "nested too deeply" : "";
}

std::string CJsonDocument::GetErrorPosition(int& line, int& pos) const
{
    return GetErrorPosition(line, pos, std::string::npos);
}

std::string CJsonDocument::GetErrorPosition(int& line, int& pos, std::size_t maxBytes) const
{
    line = 0;
    pos = 0;
    if (m_pBegin == nullptr)
        return "(no data)";
    if (m_nStatus == kJsonValid)
        return "(no error)";

    const std::string_view text(reinterpret_cast<const char*>(m_pBegin),
                                static_cast<std::size_t>(m_pEnd - m_pBegin));
    const CTextPosition position =
        FindTextPosition(text, static_cast<std::size_t>(m_pCurrent - m_pBegin));
    if (position.bAtEnd)
        return "(error pos not detected - missing a closing element)";
    line = position.nLine;
    pos = position.nPos;
    // Only what is returned is looked at: the end of a long line is not.
    return std::string(LineFrom(text, position.nLineStart, maxBytes));
}
