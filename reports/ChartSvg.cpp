/*
 * Writes a laid-out scene as one SVG string. SceneSvg hands the scene to an SvgWriter, whose Write
 * turns each mark into an element through the Mark overload for its type, in scene order. Drawing
 * a patterned box also adds its tile to the writer's shared definitions, so the body has to be
 * built before the head that holds them. Texts pass through Escaped on the way out, and ChartSvg
 * puts LayOut in front of the same path.
 */
#include "reports/ChartSvg.h"

#include <cstdio>
#include <map>
#include <utility>

namespace tarvisk::reports {

namespace {

// The buffer just holds '#', six digits and the closing NUL; the mask keeps a value with higher
// bits set from needing more. 0xFF gives "#0000FF".
std::string Colour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string Num(double value) {
    return ChartNumber(value, 1);
}

// The length of the well-formed UTF-8 sequence at text[i] that XML allows, or 0.
size_t XmlCharLength(const std::string& text, size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    }
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms of
    // ASCII, so none of them may lead. That is why a length of 2 needs no further test for being
    // shortest.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) {
        return 0;
    }
    // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
    // AC gives 2, then 0x82, then 0x20AC, the euro sign.
    uint32_t point = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        point = point << 6 | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80, which decodes to 0; surrogates and the two
    // noncharacters fall to the next test.
    const bool shortest = (length == 3 && point >= 0x800) || (length == 4 && point >= 0x10000) || length == 2;
    const bool allowed =
        !(point >= 0xD800 && point <= 0xDFFF) && point != 0xFFFE && point != 0xFFFF && point <= 0x10FFFF;
    return shortest && allowed ? length : 0;
}

// A refused byte is replaced alone and reading resumes at the very next one, so a valid character
// after it is kept. A sequence cut off after two of its three bytes yields two replacement
// characters.
std::string Escaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t length = XmlCharLength(text, i);
        if (length == 0) {
            out += "\uFFFD";
            ++i;
            continue;
        }
        // The four special characters are ASCII, so looking at the first byte is enough; a longer
        // sequence falls to the default, which copies it whole.
        switch (text[i]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

// The result starts with a space so that it can follow another attribute directly; a solid line
// adds nothing.
std::string Dashes(Stroke stroke) {
    switch (stroke) {
        case Stroke::Dashed:
            return " stroke-dasharray=\"6 4\"";
        case Stroke::Dotted:
            return " stroke-dasharray=\"2 3\"";
        case Stroke::Solid:
            break;
    }
    return "";
}

// The strokes of a pattern's 8-pixel tile.
const char* PatternPath(Pattern pattern) {
    switch (pattern) {
        case Pattern::Diagonal:
            // The long stroke runs from corner to corner. The two short ones cross the other
            // corners, where the stroke width of neighbouring tiles' lines would otherwise be cut
            // off and leave notches.
            return "M-2,2 l4,-4 M0,8 l8,-8 M6,10 l4,-4";
        case Pattern::BackDiagonal:
            return "M-2,6 l4,4 M0,0 l8,8 M6,-2 l4,4";
        case Pattern::Cross:
            return "M0,4 h8 M4,0 v8";
        case Pattern::DiagonalCross:
            return "M-2,2 l4,-4 M0,8 l8,-8 M6,10 l4,-4 M-2,6 l4,4 M0,0 l8,8 M6,-2 l4,4";
        case Pattern::Solid:
        case Pattern::Hollow:
            break;
    }
    return nullptr;
}

// Keeps a reference to the scene, which must outlive the writer.
class SvgWriter {
  public:
    explicit SvgWriter(const Scene& scene) : scene_(scene) {}

    std::string Write() {
        std::string body;
        for (const SceneMark& mark : scene_.marks) {
            // Overload resolution picks the Mark, so a new alternative in SceneMark won't compile
            // until it has one. Later elements paint over earlier ones.
            std::visit([&](const auto& one) { body += Mark(one); }, mark);
        }
        std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(scene_.width) + "\" height=\"" +
               std::to_string(scene_.height) + "\" viewBox=\"0 0 " + std::to_string(scene_.width) + " " +
               std::to_string(scene_.height) + "\" role=\"img\" aria-labelledby=\"chart-title\"" +
               " font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
        // The id must stay the one that aria-labelledby names in the root element.
        svg += "<title id=\"chart-title\">" + Escaped(scene_.title) + "</title>\n";
        if (!defs_.empty()) {
            svg += "<defs>\n" + defs_ + "</defs>\n";
        }
        // Comes before the body, or it would cover the marks.
        svg += "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n";
        return svg + body + "</svg>\n";
    }

  private:
    // Gives the value of a fill attribute: the colour itself, white where the pattern has no
    // strokes (Hollow, as Solid has already returned), or a reference to a tile.
    std::string Fill(const Look& look) {
        if (look.pattern == Pattern::Solid) {
            return Colour(look.rgb);
        }
        const char* path = PatternPath(look.pattern);
        if (path == nullptr) {
            return "#FFFFFF";
        }
        // The colour is part of the key because it is written into the tile: two red diagonal
        // boxes share one definition, a blue one gets its own. Entries are never removed, so size
        // plus one is a fresh number.
        const auto key = std::pair(look.pattern, look.rgb);
        auto found = patterns_.find(key);
        if (found == patterns_.end()) {
            const std::string id = "pattern" + std::to_string(patterns_.size() + 1);
            found = patterns_.emplace(key, id).first;
            // userSpaceOnUse keeps the tile at 8 units whatever the size of the box. The white
            // rect makes the gaps between strokes opaque.
            defs_ += "<pattern id=\"" + id +
                     "\" patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\" "
                     "fill=\"#FFFFFF\"/><path d=\"" +
                     path + "\" stroke=\"" + Colour(look.rgb) + "\" stroke-width=\"1.5\"/></pattern>\n";
        }
        return "url(#" + found->second + ")";
    }

    // Not static like the other overloads, since Fill may add to patterns_ and defs_.
    std::string Mark(const SceneBox& box) {
        std::string element = "<rect x=\"" + Num(box.x) + "\" y=\"" + Num(box.y) + "\" width=\"" + Num(box.width) +
                              "\" height=\"" + Num(box.height) + "\" fill=\"" + Fill(box.look) + "\" stroke=\"" +
                              Colour(box.look.rgb) + "\" stroke-width=\"1.5\"";
        return element + (box.text.empty() ? "/>\n" : "><title>" + Escaped(box.text) + "</title></rect>\n");
    }

    static std::string Mark(const SceneLine& line) {
        std::string points;
        for (const auto& [x, y] : line.points) {
            points += (points.empty() ? "" : " ") + Num(x) + "," + Num(y);
        }
        // Without fill="none" a polyline is filled as if closed, in black.
        return "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + Colour(line.rgb) + "\" stroke-width=\"" +
               Num(line.width) + "\"" + Dashes(line.stroke) + "/>\n";
    }

    static std::string Mark(const SceneDot& dot) {
        const std::string x = Num(dot.x), y = Num(dot.y), r = Num(dot.radius);
        const std::string paint = " fill=\"" + Colour(dot.look.rgb) + "\" stroke=\"#000000\" stroke-width=\"1\"";
        // With words, this leaves the element open after its title, and the end tag added below
        // must match the name set in the switch.
        const std::string close = dot.text.empty() ? "/>\n" : "><title>" + Escaped(dot.text) + "</title>";
        std::string element;
        std::string name;
        // Corners are offsets from the centre in units of the radius, negative dy being up. A
        // triangle at (100, 50) with radius 3 has its tip at (100, 46.4) and its base at y 52.4.
        // Also sets name, for the end tag.
        const auto polygon = [&](std::initializer_list<std::pair<double, double>> corners) {
            std::string points;
            for (const auto& [dx, dy] : corners) {
                points +=
                    (points.empty() ? "" : " ") + Num(dot.x + dx * dot.radius) + "," + Num(dot.y + dy * dot.radius);
            }
            name = "polygon";
            return "<polygon points=\"" + points + "\"";
        };
        switch (dot.look.marker) {
            case Marker::Circle:
                name = "circle";
                element = "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + r + "\"";
                break;
            case Marker::Square:
                name = "rect";
                element = "<rect x=\"" + Num(dot.x - dot.radius) + "\" y=\"" + Num(dot.y - dot.radius) + "\" width=\"" +
                          Num(2 * dot.radius) + "\" height=\"" + Num(2 * dot.radius) + "\"";
                break;
            case Marker::Triangle:
                element = polygon({{0, -1.2}, {1.1, 0.8}, {-1.1, 0.8}});
                break;
            case Marker::Diamond:
                element = polygon({{0, -1.3}, {1.3, 0}, {0, 1.3}, {-1.3, 0}});
                break;
        }
        element += paint + close + (dot.text.empty() ? "" : "</" + name + ">\n");
        // A separate element after the marker, so that it is drawn on top and leaves the marker's
        // title alone.
        if (dot.ringed) {
            element += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + Num(2 * dot.radius) +
                       "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\"/>\n";
        }
        return element;
    }

    static std::string Mark(const SceneText& text) {
        const char* anchor = text.anchor == Anchor::Start ? "start" : text.anchor == Anchor::Middle ? "middle" : "end";
        std::string element = "<text x=\"" + Num(text.x) + "\" y=\"" + Num(text.y) + "\" font-size=\"" +
                              Num(text.size) + "\" text-anchor=\"" + anchor + "\"";
        if (text.bold) {
            element += " font-weight=\"bold\"";
        }
        // Black is SVG's default fill, so 0 needs no attribute.
        if (text.rgb != 0) {
            element += " fill=\"" + Colour(text.rgb) + "\"";
        }
        // Turns about the text's own anchor point, so x and y keep their meaning; a negative angle
        // is anticlockwise here.
        if (text.upright) {
            element += " transform=\"rotate(-90 " + Num(text.x) + " " + Num(text.y) + ")\"";
        }
        return element + ">" + Escaped(text.text) + "</text>\n";
    }

    const Scene& scene_;
    std::map<std::pair<Pattern, uint32_t>, std::string> patterns_;
    // Tile definitions in the order first used, each added together with its entry in patterns_.
    std::string defs_;
};

}  // namespace

// A new writer for each call, so numbering starts again at pattern1.
std::string SceneSvg(const Scene& scene) {
    return SvgWriter(scene).Write();
}

// The scene from LayOut is a temporary that lasts until the whole expression ends, long enough for
// the writer's reference.
std::string ChartSvg(const Chart& chart, int width, int height) {
    return SceneSvg(LayOut(chart, width, height));
}

}  // namespace tarvisk::reports
