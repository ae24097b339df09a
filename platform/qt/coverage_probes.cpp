#include "platform/qt/coverage_probes.h"

#include "platform/base/geometry.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace
{

// Draws `paint` antialiased onto a transparent width x height probe and
// returns each pixel's coverage, row by row; nothing when a pixel is not an
// opaque white's grey (every channel its alpha) or a pixel outside `inside`
// is covered at all.
std::optional<std::vector<std::uint8_t>> ProbeCoverage(int width, int height, const CRect& inside,
                                                       const std::function<void(QPainter&)>& paint)
{
    QImage probe(width, height, QImage::Format_ARGB32_Premultiplied);
    probe.fill(0u);
    {
        QPainter painter(&probe);
        painter.setRenderHint(QPainter::Antialiasing, true);
        paint(painter);
    }
    std::vector<std::uint8_t> cover(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
    {
        const auto* line = reinterpret_cast<const std::uint32_t*>(probe.constScanLine(y));
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t a = line[x] >> 24;
            if (line[x] != a * 0x01010101u || (a != 0 && !inside.PtInRect({x, y})))
                return std::nullopt;
            cover[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(a);
        }
    }
    return cover;
}

CLineCoverage ProbeLine(double fraction, bool leftToRight)
{
    // A line from column kLeft's centre to column kRight's, its inner pixels
    // alike along each row.
    constexpr int kWidth = 16;
    constexpr int kHeight = int(CLineCoverage::kRows);
    constexpr int kLeft = 2;
    constexpr int kRight = 12;
    const auto cover =
        ProbeCoverage(kWidth, kHeight, CRect{kLeft, 0, kRight + 1, kHeight},
                      [&](QPainter& painter)
                      {
                          QPen pen(QColor(255, 255, 255, 255), 1.0);
                          pen.setCapStyle(Qt::FlatCap);
                          painter.setPen(pen);
                          const double y = CLineCoverage::kRowOffset + fraction;
                          const QPointF a(kLeft + 0.5, y);
                          const QPointF b(kRight + 0.5, y);
                          painter.drawLine(leftToRight ? QLineF(a, b) : QLineF(b, a));
                      });
    CLineCoverage profile;
    if (!cover)
        return profile;
    for (int row = 0; row < kHeight; ++row)
    {
        const std::uint8_t* line = cover->data() + std::size_t(row) * kWidth;
        for (int x = kLeft + 1; x < kRight; ++x)
            if (line[x] != line[kLeft + 1])
                return profile;
        profile.rows[std::size_t(row)] = {line[kLeft], line[kLeft + 1], line[kRight]};
    }
    profile.usable = true;
    return profile;
}

CCentredFillCoverage ProbeCentredFill()
{
    // The rectangle from pixel centre (kFirst, kFirst) to (kLast, kLast):
    // edge rows and columns must agree along their length.
    constexpr int kSize = 10;
    constexpr int kFirst = 2;
    constexpr int kLast = 7;
    const auto cover =
        ProbeCoverage(kSize, kSize, CRect{kFirst, kFirst, kLast + 1, kLast + 1},
                      [](QPainter& painter)
                      {
                          painter.fillRect(QRectF(QPointF(kFirst + 0.5, kFirst + 0.5),
                                                  QPointF(kLast + 0.5, kLast + 0.5)),
                                           QColor(255, 255, 255, 255));
                      });
    CCentredFillCoverage fill;
    if (!cover)
        return fill;
    const auto classOf = [](int v) { return v == kFirst ? 0 : v == kLast ? 2 : 1; };
    std::array<bool, 9> seen{};
    for (int y = kFirst; y <= kLast; ++y)
        for (int x = kFirst; x <= kLast; ++x)
        {
            const std::uint8_t a = (*cover)[std::size_t(y) * kSize + std::size_t(x)];
            const auto c = std::size_t(classOf(y)) * 3 + std::size_t(classOf(x));
            if (seen[c] && fill.cover[c] != a)
                return fill;
            fill.cover[c] = a;
            seen[c] = true;
        }
    fill.usable = fill.cover[4] == 255;
    return fill;
}

} // namespace

const CLineCoverage& CCoverageProbes::Line(double fraction, bool leftToRight)
{
    std::uint64_t key = 0;
    std::memcpy(&key, &fraction, sizeof key);
    // A fraction in [0, 1) leaves the sign bit clear: room for the direction.
    key = key << 1 | std::uint64_t(leftToRight);
    if (m_lines.size() >= kMaxLines)
        m_lines.clear();
    auto it = m_lines.find(key);
    if (it == m_lines.end())
        it = m_lines.emplace(key, ProbeLine(fraction, leftToRight)).first;
    return it->second;
}

const CCentredFillCoverage& CCoverageProbes::CentredFill()
{
    if (!m_bCentredFillProbed)
    {
        m_centredFill = ProbeCentredFill();
        m_bCentredFillProbed = true;
    }
    return m_centredFill;
}
