/*
 * Parses Android path data into absolute move, line, cubic and close segments, and paints a
 * <vector> drawable with Qt. PathDataParser walks the string once, keeping the current point, the
 * subpath start and the last control points so that relative, smooth and closing commands resolve;
 * quadratic curves and arcs come out as cubics. VectorPainter streams the XML once: it scales the
 * painter to the viewport at the root, saves painter state at each <group> and restores it at the
 * group's end, and paints each <path> as it is met. renderVectorDrawable prefixes failures with
 * the source name and copies the drawing out as RGBA bytes.
 */
#include "fs/icons/vector_drawable.h"

#include "error.h"
#include "fs/access/adaptive_icon_xml.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace lockstep {

namespace {

using Point = PathSegment::Point;

// Only blanks and commas are skipped here. A sign or a second point also ends a number, but
// number() handles that by stopping its scan there.
bool isSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number may begin with a sign or a bare point, as in ".5". parse() uses this to tell numbers
// that repeat the last command from stray characters.
bool isNumberStart(char c)
{
    return isDigit(c) || c == '.' || c == '-' || c == '+';
}

// How many numbers one use of a command takes.
int argumentCount(char command)
{
    // Or-ing with 0x20 lowercases an ASCII letter, so 'M' and 'm' share a count. Every other
    // character, 'z' included, gives 0, which parse() reads as "not a command that takes numbers".
    switch (command | 0x20) {
    case 'm':
    case 'l':
    case 't': return 2;
    case 'h':
    case 'v': return 1;
    case 'c': return 6;
    case 's':
    case 'q': return 4;
    case 'a': return 7;
    default: return 0;
    }
}

std::string shown(char c)
{
    // Printable ASCII is quoted as itself. Control and non-ASCII bytes are shown in hex instead,
    // e.g. "byte 0x07", so the error message stays readable.
    if (c >= 0x21 && c < 0x7f)
        return std::string("'") + c + "'";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "byte 0x%02X", static_cast<unsigned char>(c));
    return buffer;
}

// A single pass over one path string. parse() moves its segments out, so each parser is used for
// one parse.
class PathDataParser {
public:
    explicit PathDataParser(std::string_view data) : _data(data) {}

    std::vector<PathSegment> parse()
    {
        // The last command seen, reused when numbers follow with no new letter. It is 0 until the
        // first command.
        char command = 0;
        // Separators are skipped before each test, so trailing blanks end the loop instead of
        // being read as a stray character.
        while (skipSeparators(), _at < _data.size()) {
            const char c = _data[_at];
            if (argumentCount(c) > 0 || c == 'z' || c == 'Z') {
                command = c;
                ++_at;
                // Z takes no numbers. The command stays Z, so numbers that come right after it
                // fail below.
                if ((c | 0x20) == 'z') {
                    close();
                    continue;
                }
                skipSeparators();
                // A command letter needs at least one set of numbers right away; any further sets
                // are read by the repeat branch below.
                if (_at >= _data.size() || !isNumberStart(_data[_at]))
                    fail(std::string("numbers expected after ") + c);
                apply(command);
                // Coordinates that follow a move continue it as lines.
                if ((command | 0x20) == 'm')
                    command = command == 'm' ? 'l' : 'L';
                continue;
            }
            if (isNumberStart(c)) {
                if (command == 0)
                    fail("a command expected before the first number");
                if ((command | 0x20) == 'z')
                    fail("a command expected after Z");
                apply(command);
                continue;
            }
            fail("unexpected " + shown(c));
        }
        return std::move(_segments);
    }

private:
    [[noreturn]] void fail(const std::string& reason) const
    {
        // Positions count from 1, so a failure at index 0 reports character 1.
        throw Error("path data: " + reason + " at character " + std::to_string(_at + 1));
    }

    void skipSeparators()
    {
        while (_at < _data.size() && isSeparator(_data[_at]))
            ++_at;
    }

    // The sign, integer digits, fraction and exponent are scanned by hand to find where the number
    // ends. This matters because "1.5-2" and ".5.5" each hold two numbers. from_chars then
    // converts exactly that span.
    double number(char command)
    {
        skipSeparators();
        const size_t start = _at;
        size_t end = start;
        if (end < _data.size() && (_data[end] == '-' || _data[end] == '+'))
            ++end;
        size_t digits = 0;
        while (end < _data.size() && isDigit(_data[end]))
            ++end, ++digits;
        // Only one point belongs to a number, so in ".5.5" the second point starts the next
        // number.
        if (end < _data.size() && _data[end] == '.') {
            ++end;
            while (end < _data.size() && isDigit(_data[end]))
                ++end, ++digits;
        }
        if (digits == 0)
            fail(std::string("a number expected for ") + command);
        // An 'e' with no digits after it is left unread. "1e" yields 1, and the 'e' then fails in
        // parse() as unexpected.
        if (end < _data.size() && (_data[end] == 'e' || _data[end] == 'E')) {
            size_t exponent = end + 1;
            if (exponent < _data.size() && (_data[exponent] == '-' || _data[exponent] == '+'))
                ++exponent;
            if (exponent < _data.size() && isDigit(_data[exponent])) {
                while (exponent < _data.size() && isDigit(_data[exponent]))
                    ++exponent;
                end = exponent;
            }
        }
        // from_chars accepts no leading plus, so it is stepped over; a minus is kept.
        const size_t from = _data[start] == '+' ? start + 1 : start;
        double value = 0;
        const auto [stop, error] = std::from_chars(_data.data() + from, _data.data() + end, value);
        // Values from_chars cannot represent, such as 1e999, are refused, as is any case where it
        // stops short of the scanned span.
        if (error != std::errc() || stop != _data.data() + end || !std::isfinite(value))
            fail("number " + std::string(_data.substr(start, end - start)) + " out of range");
        _at = end;
        return value;
    }

    // An arc's flag: one digit 0 or 1, which needs no separator after it.
    bool flag(char command)
    {
        skipSeparators();
        if (_at >= _data.size() || (_data[_at] != '0' && _data[_at] != '1'))
            fail(std::string("a flag (0 or 1) expected for ") + command);
        // Exactly one character is consumed, so "A5 5 0 1020 20" reads large = 1, sweep = 0, then
        // the point (20, 20).
        return _data[_at++] == '1';
    }

    void startSubpathIfClosed()
    {
        // A drawing command after a close, with no move between, starts a new subpath at the point
        // that close() made current. Since _closed starts true, a path with no leading move starts
        // at (0, 0).
        if (_closed) {
            _segments.push_back({PathSegment::Kind::move, {_current}});
            _closed = false;
        }
    }

    void moveTo(Point p)
    {
        _segments.push_back({PathSegment::Kind::move, {p}});
        // A move sets both the current point and the subpath start; a later Z returns to that
        // start.
        _current = _start = p;
        _closed = false;
    }

    void lineTo(Point p)
    {
        startSubpathIfClosed();
        _segments.push_back({PathSegment::Kind::line, {p}});
        _current = p;
    }

    void cubicTo(Point c1, Point c2, Point p)
    {
        startSubpathIfClosed();
        _segments.push_back({PathSegment::Kind::cubic, {c1, c2, p}});
        _current = p;
    }

    void close()
    {
        // A close is added once per subpath, and never before any segment. Resetting the
        // remembered controls makes an S or T after Z use the current point.
        if (!_segments.empty() && !_closed)
            _segments.push_back({PathSegment::Kind::close, {}});
        _current = _start;
        _closed = true;
        _lastCubic.reset();
        _lastQuad.reset();
    }

    void quadTo(Point q, Point p)
    {
        const Point from = _current;
        // This is degree elevation: each cubic control lies two thirds of the way from an end
        // point toward the quadratic control. For example, from (0,0) through (3,3) to (6,0) the
        // controls are (2,2) and (4,2).
        cubicTo({from.x + 2.0 / 3.0 * (q.x - from.x), from.y + 2.0 / 3.0 * (q.y - from.y)},
                {p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)}, p);
    }

    // The elliptical arc from the current point to `p`, as cubic curves of at most a quarter turn each.
    void arcTo(double rx, double ry, double degrees, bool large, bool sweep, Point p)
    {
        const Point from = _current;
        // Identical end points draw nothing. A zero radius draws a straight line instead.
        if (from == p)
            return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        if (rx == 0 || ry == 0) {
            lineTo(p);
            return;
        }
        const double phi = degrees * std::numbers::pi / 180.0;
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        // Endpoint-to-centre conversion. The end points are moved into a frame centred on the
        // chord's middle and rotated by -phi; (x1, y1) is then half the chord in that frame.
        const double dx = (from.x - p.x) / 2;
        const double dy = (from.y - p.y) / 2;
        const double x1 = cosPhi * dx + sinPhi * dy;
        const double y1 = -sinPhi * dx + cosPhi * dy;
        // Radii too small to reach are scaled up until they just do.
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // After scaling both radii by sqrt(lambda), lambda becomes exactly 1. The numerator then
        // becomes 0, and the centre falls on the chord's middle.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Of the two possible centres, the sign picks the one that matches the large and sweep
        // flags. max(0, ...) keeps rounding after the scale-up from taking the root of a tiny
        // negative.
        const double coefficient = (large == sweep ? -1.0 : 1.0) * std::sqrt(std::max(0.0, numerator / denominator));
        const double cx1 = coefficient * rx * y1 / ry;
        const double cy1 = -coefficient * ry * x1 / rx;
        const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x + p.x) / 2;
        const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y + p.y) / 2;
        // theta is the start angle and delta the swept angle, both measured on the unit circle.
        // delta is wrapped so that it is positive when sweep is 1 and negative when sweep is 0.
        const double theta = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
        double delta = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - theta;
        if (sweep && delta < 0)
            delta += 2 * std::numbers::pi;
        else if (!sweep && delta > 0)
            delta -= 2 * std::numbers::pi;
        // The arc is split into pieces of at most a quarter turn, so a half turn gives 2 pieces.
        // The 1e-9 stops an exact quarter turn that rounds slightly high from becoming 2 pieces.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
        const double step = delta / pieces;
        // 4/3·tan(step/4) is the handle length that makes a cubic fit a unit circular arc of angle
        // step; for a quarter turn it is about 0.552. The handles are set on the unit circle, then
        // mapped through the ellipse.
        const double handle = 4.0 / 3.0 * std::tan(step / 4);
        const auto onEllipse = [&](double ux, double uy) {
            return Point{cx + rx * ux * cosPhi - ry * uy * sinPhi, cy + rx * ux * sinPhi + ry * uy * cosPhi};
        };
        for (int i = 0; i < pieces; ++i) {
            const double a = theta + i * step;
            const double b = a + step;
            const Point c1 = onEllipse(std::cos(a) - handle * std::sin(a), std::sin(a) + handle * std::cos(a));
            const Point c2 = onEllipse(std::cos(b) + handle * std::sin(b), std::sin(b) - handle * std::cos(b));
            // The last piece ends exactly at p, so trigonometric rounding leaves no gap before the
            // next segment.
            cubicTo(c1, c2, i + 1 == pieces ? p : onEllipse(std::cos(b), std::sin(b)));
        }
    }

    // One use of `command`: its numbers read, its segments added.
    void apply(char command)
    {
        // Lowercase commands are relative to the point that was current before this use. H and V
        // keep the other coordinate from the current point.
        const bool relative = command >= 'a';
        const Point origin = relative ? _current : Point{};
        const auto point = [&] {
            const double x = number(command);
            const double y = number(command);
            return Point{origin.x + x, origin.y + y};
        };
        // Only C and S set the last cubic control, and only Q and T the last quadratic one. Every
        // other command clears both, so an S after an L mirrors nothing and uses the current
        // point.
        std::optional<Point> cubicControl;
        std::optional<Point> quadControl;
        switch (command | 0x20) {
        case 'm': moveTo(point()); break;
        case 'l': lineTo(point()); break;
        case 'h': lineTo({origin.x + number(command), _current.y}); break;
        case 'v': lineTo({_current.x, origin.y + number(command)}); break;
        case 'c': {
            const Point c1 = point();
            const Point c2 = point();
            cubicTo(c1, c2, point());
            cubicControl = c2;
            break;
        }
        case 's': {
            // The first control point mirrors the last curve's second, or is the current point.
            const Point c1 =
                _lastCubic ? Point{2 * _current.x - _lastCubic->x, 2 * _current.y - _lastCubic->y} : _current;
            const Point c2 = point();
            cubicTo(c1, c2, point());
            cubicControl = c2;
            break;
        }
        case 'q': {
            const Point q = point();
            quadTo(q, point());
            quadControl = q;
            break;
        }
        case 't': {
            // T mirrors the previous quadratic control, which keeps a chain of T commands smooth.
            // For example, after Q 1 1 2 0 ends at (2,0), a T uses the control (3,-1).
            const Point q = _lastQuad ? Point{2 * _current.x - _lastQuad->x, 2 * _current.y - _lastQuad->y} : _current;
            quadTo(q, point());
            quadControl = q;
            break;
        }
        case 'a': {
            const double rx = number(command);
            const double ry = number(command);
            const double rotation = number(command);
            const bool large = flag(command);
            const bool sweep = flag(command);
            arcTo(rx, ry, rotation, large, sweep, point());
            break;
        }
        default: break;
        }
        _lastCubic = cubicControl;
        _lastQuad = quadControl;
    }

    std::string_view _data;
    size_t _at = 0;
    std::vector<PathSegment> _segments;
    Point _current;
    Point _start;
    bool _closed = true;  // a path that starts with no move starts at (0, 0)
    std::optional<Point> _lastCubic;
    std::optional<Point> _lastQuad;
};

// Converts the parsed segments into a QPainterPath. A parse Error propagates to path(), which adds
// the XML line number.
QPainterPath painterPath(std::string_view data)
{
    QPainterPath path;
    for (const PathSegment& segment : parsePathData(data)) {
        const auto& p = segment.points;
        switch (segment.kind) {
        case PathSegment::Kind::move: path.moveTo(p[0].x, p[0].y); break;
        case PathSegment::Kind::line: path.lineTo(p[0].x, p[0].y); break;
        case PathSegment::Kind::cubic: path.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case PathSegment::Kind::close: path.closeSubpath(); break;
        }
    }
    return path;
}

class VectorPainter {
public:
    // fromRawData makes the reader read the caller's bytes in place, and the colours are held by
    // reference, so both must outlive the painter. Namespace processing is off, so attributes are
    // matched by their literal "android:" prefix.
    VectorPainter(std::string_view xml, const std::map<std::string, uint32_t>& colors)
        : _reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())))
        , _colors(colors)
    {
        _reader.setNamespaceProcessing(false);
    }

    QImage draw(int width, int height)
    {
        // The image starts transparent so that areas no path covers stay empty.
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A drawable refused inside its groups leaves the painter as it found it.
        struct Groups {
            QPainter& painter;
            int open = 0;
            // On an exception this destructor undoes every open save. On a normal end, draw() sets
            // open to 0 first, so it does nothing.
            ~Groups()
            {
                for (; open > 0; --open)
                    painter.restore();
            }
        } groups{painter};
        double alpha = 1.0;
        bool rootSeen = false;
        while (!_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = _reader.readNext();
            // Only group ends need handling here. Every other element is skipped whole, past its
            // own end tag, so those end tags never reach this loop.
            if (token == QXmlStreamReader::EndElement && _reader.qualifiedName() == u"group" && groups.open > 0) {
                painter.restore();
                --groups.open;
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = _reader.qualifiedName();
            // The first start element must be <vector>. Every later element is treated as content
            // nested in it.
            if (!rootSeen) {
                rootSeen = true;
                if (name != u"vector")
                    fail("the root element is <" + name.toString().toStdString() + ">, not <vector>");
                const double viewportWidth = required("viewportWidth");
                const double viewportHeight = required("viewportHeight");
                if (viewportWidth <= 0 || viewportHeight <= 0)
                    fail("the viewport is empty");
                // The drawable's alpha is kept here and applied once to the finished image.
                alpha = std::clamp(numberOr("alpha", 1.0), 0.0, 1.0);
                // Maps viewport units onto pixels. For example, a 24 x 24 viewport on a 108 x 108
                // image scales by 4.5 in both directions.
                painter.scale(width / viewportWidth, height / viewportHeight);
            } else if (name == u"group") {
                // The transform is read before save(), so a bad attribute fails with nothing
                // pushed. setTransform with true combines it with the viewport scale and with any
                // enclosing groups.
                const QTransform transform = groupTransform();
                painter.save();
                ++groups.open;
                painter.setTransform(transform, true);
            } else if (name == u"clip-path") {
                const QPainterPath clip = path();
                // Clip paths within nested groups intersect each other. The enclosing group's
                // restore removes them.
                painter.setClipPath(clip, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
                _reader.skipCurrentElement();
            } else if (name == u"path") {
                drawPath(painter);
                _reader.skipCurrentElement();
            } else {
                _reader.skipCurrentElement();
            }
        }
        if (_reader.hasError())
            fail(_reader.errorString().toStdString());
        if (!rootSeen)
            fail("no <vector> element");
        // Closes any groups still open, e.g. when the XML ended inside one. All saves must be
        // undone before end().
        for (; groups.open > 0; --groups.open)
            painter.restore();
        painter.end();
        // Fading the finished image, not each path, keeps overlapping paths from showing through
        // one another. For example, alpha 0.5 halves every pixel's opacity.
        if (alpha < 1.0) {
            QImage faded(width, height, QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::transparent);
            QPainter fader(&faded);
            fader.setOpacity(alpha);
            fader.drawImage(0, 0, image);
            fader.end();
            return faded;
        }
        return image;
    }

private:
    [[noreturn]] void fail(const std::string& reason) const
    {
        throw Error("line " + std::to_string(_reader.lineNumber()) + ": " + reason);
    }

    std::optional<std::string> attribute(std::string_view name) const
    {
        // Only attributes written with the android: prefix are found. Their values are trimmed of
        // surrounding blanks.
        const QString qualified = QStringLiteral("android:") + QString::fromLatin1(name.data(), name.size());
        const QXmlStreamAttributes attributes = _reader.attributes();
        if (!attributes.hasAttribute(qualified))
            return std::nullopt;
        return attributes.value(qualified).trimmed().toString().toStdString();
    }

    // A plus is handled as in the path parser. Empty text, trailing units such as "24dp", and
    // infinite values all fail.
    double numberOf(std::string_view name, const std::string& text) const
    {
        double value = 0;
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        if (begin != end && *begin == '+')
            ++begin;
        const auto [stop, error] = std::from_chars(begin, end, value);
        if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
            fail("android:" + std::string(name) + " \"" + text + "\" is not a number");
        return value;
    }

    double numberOr(std::string_view name, double fallback) const
    {
        const std::optional<std::string> text = attribute(name);
        return text ? numberOf(name, *text) : fallback;
    }

    double required(std::string_view name) const
    {
        const std::optional<std::string> text = attribute(name);
        if (!text)
            fail("<vector> has no android:" + std::string(name));
        return numberOf(name, *text);
    }

    // parseColor is tried first, then the resource forms. An absent or empty attribute means no
    // paint, and "@color/" is stripped to get the name to look up.
    std::optional<uint32_t> color(std::string_view name) const
    {
        const std::optional<std::string> text = attribute(name);
        if (!text || text->empty())
            return std::nullopt;
        if (std::optional<uint32_t> argb = parseColor(*text))
            return argb;
        if (text->starts_with("@color/")) {
            const auto found = _colors.find(text->substr(7));
            if (found == _colors.end())
                fail("colour " + *text + " not defined in any values folder");
            return found->second;
        }
        if (*text == "@android:color/black")
            return 0xff000000u;
        if (*text == "@android:color/white")
            return 0xffffffffu;
        if (*text == "@android:color/transparent")
            return 0u;
        fail("android:" + std::string(name) + " \"" + *text + "\" is not a colour");
    }

    QPainterPath path() const
    {
        try {
            // A missing pathData parses as an empty path. A parser Error is thrown again with the
            // element's line number.
            return painterPath(attribute("pathData").value_or(std::string()));
        } catch (const Error& error) {
            fail(error.what());
        }
    }

    // Android's order: scaled and rotated about the pivot, then translated.
    QTransform groupTransform() const
    {
        const double pivotX = numberOr("pivotX", 0);
        const double pivotY = numberOr("pivotY", 0);
        QTransform transform;
        transform.translate(numberOr("translateX", 0) + pivotX, numberOr("translateY", 0) + pivotY);
        transform.rotate(numberOr("rotation", 0));
        transform.scale(numberOr("scaleX", 1), numberOr("scaleY", 1));
        transform.translate(-pivotX, -pivotY);
        return transform;
    }

    static QColor withAlpha(uint32_t argb, double alpha)
    {
        QColor colour = QColor::fromRgba(argb);
        // The colour's own alpha is multiplied by fillAlpha or strokeAlpha. For example, #80FF0000
        // with fillAlpha 0.5 ends at roughly 0.25.
        colour.setAlphaF(static_cast<float>(colour.alphaF() * std::clamp(alpha, 0.0, 1.0)));
        return colour;
    }

    void drawPath(QPainter& painter) const
    {
        QPainterPath path = this->path();
        const std::optional<uint32_t> fill = color("fillColor");
        const std::optional<uint32_t> stroke = color("strokeColor");
        const double fillAlpha = numberOr("fillAlpha", 1);
        const double strokeAlpha = numberOr("strokeAlpha", 1);
        const double strokeWidth = numberOr("strokeWidth", 0);
        // Only "evenOdd" selects odd-even filling; a missing or other value fills by nonzero
        // winding.
        path.setFillRule(attribute("fillType") == "evenOdd" ? Qt::OddEvenFill : Qt::WindingFill);
        if (fill)
            painter.fillPath(path, withAlpha(*fill, fillAlpha));
        // The default width is 0, so a stroke colour with no strokeWidth draws nothing. Cap, join
        // and miter limit default to flat, miter and 4.
        if (stroke && strokeWidth > 0) {
            QPen pen(withAlpha(*stroke, strokeAlpha), strokeWidth);
            const std::optional<std::string> cap = attribute("strokeLineCap");
            pen.setCapStyle(cap == "round" ? Qt::RoundCap : cap == "square" ? Qt::SquareCap : Qt::FlatCap);
            const std::optional<std::string> join = attribute("strokeLineJoin");
            pen.setJoinStyle(join == "round" ? Qt::RoundJoin : join == "bevel" ? Qt::BevelJoin : Qt::MiterJoin);
            pen.setMiterLimit(numberOr("strokeMiterLimit", 4));
            painter.strokePath(path, pen);
        }
    }

    QXmlStreamReader _reader;
    const std::map<std::string, uint32_t>& _colors;
};

}  // namespace

std::vector<PathSegment> parsePathData(std::string_view data)
{
    return PathDataParser(data).parse();
}

Image renderVectorDrawable(std::string_view xml, int width, int height, const std::map<std::string, uint32_t>& colors,
                           std::string_view sourceName)
{
    const std::string where = "cannot draw " + std::string(sourceName) + ": ";
    // The size is checked before any pixel buffer is allocated.
    if (width <= 0 || height <= 0 || width > Image::maximumSide || height > Image::maximumSide)
        throw Error(where + "a size of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    QImage drawn;
    try {
        // RGBA8888 stores the bytes R, G, B, A in memory order, not premultiplied.
        drawn = VectorPainter(xml, colors).draw(width, height).convertToFormat(QImage::Format_RGBA8888);
    } catch (const Error& error) {
        throw Error(where + error.what());
    }
    std::vector<uint8_t> samples(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows are copied one at a time, so the samples are packed at exactly width·4 bytes per row,
    // whatever the QImage's line stride.
    for (int y = 0; y < height; ++y)
        std::copy_n(drawn.constScanLine(y), static_cast<size_t>(width) * 4, samples.data() + size_t(y) * width * 4);
    return Image(width, height, 4, std::move(samples));
}

std::vector<std::string> vectorColorNames(std::string_view xml)
{
    std::vector<std::string> names;
    constexpr std::string_view prefix = "@color/";
    // The raw text is scanned, not parsed as XML, so a reference inside an XML comment counts too.
    // Each search resumes one character past the last match.
    for (size_t at = xml.find(prefix); at != std::string_view::npos; at = xml.find(prefix, at + 1)) {
        size_t end = at + prefix.size();
        // A name runs over letters, digits, underscores and dots, and stops at the first other
        // character, such as the closing quote.
        while (end < xml.size() &&
               (std::isalnum(static_cast<unsigned char>(xml[end])) || xml[end] == '_' || xml[end] == '.'))
            ++end;
        std::string name(xml.substr(at + prefix.size(), end - at - prefix.size()));
        // A bare "@color/" gives an empty name, which is dropped. Duplicates are found by a linear
        // search, which keeps the order of first appearance.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

}  // namespace lockstep
