// Draws the reader's system/ pictures and cursors into the folder given on the command line.
// Every picture is SVG text made here and rendered at its shipped size; one style throughout:
// dark grey strokes with round ends, the Quillby red for accents, light grey panels.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A const char*, so call sites wrap it in std::string wherever the left side of + is a string
// literal.
const char* const kRed = "#C8282D";
const char* const kInk = "#3C3C3C";

// name is a path relative to the output folder and may hold a subfolder, as the cursors do. width
// and height are both the SVG canvas and the saved image's pixel size.
struct Picture {
    std::string name;
    int width;
    int height;
    std::string body;  // SVG elements in a width x height view box
};

// The view box matches width and height, so one SVG unit is one pixel when rendered at the
// picture's size; Svg(36, 36, b) gives width='36' height='36' viewBox='0 0 36 36'.
std::string Svg(int w, int h, const std::string& body)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
        "' viewBox='0 0 " + std::to_string(w) + " " + std::to_string(h) + "'>" + body + "</svg>";
}

// A 36 x 36 tool-bar icon: the glyph is drawn in a 24 x 24 box centred in it.
std::string Icon(const std::string& glyph, const char* colour = kInk)
{
    // translate(6 6) centres the 24 x 24 glyph box in 36 x 36, since (36 − 24) / 2 = 6. The
    // group's fill and stroke settings are inherited by every glyph element that does not set its
    // own.
    return "<g transform='translate(6 6)' fill='none' stroke='" + std::string(colour) +
        "' stroke-width='2.2' stroke-linecap='round' stroke-linejoin='round'>" + glyph + "</g>";
}

// The mark: an open book under a quill.
std::string Logo(double x, double y, double scale)
{
    // std::to_string of a double prints six decimals, as in "232.000000", which SVG reads as a
    // plain number. Before scaling, the drawing spans x 4 to 60 and y 2 to 52.
    return "<g transform='translate(" + std::to_string(x) + " " + std::to_string(y) + ") scale(" +
        std::to_string(scale) + ")'><path d='M4 14 Q20 8 32 16 Q44 8 60 14 L60 50 Q44 44 32 52 Q20 44 4 50 Z' fill='" +
        kRed +
        "'/><path d='M32 16 L32 52' stroke='white' stroke-width='2'/>"
        "<path d='M8 18 Q20 13 29 19 M8 25 Q20 20 29 26 M35 19 Q44 13 56 18 M35 26 Q44 20 56 25' stroke='white' "
        "stroke-width='1.6' fill='none'/><path d='M52 2 Q40 10 34 30 L36 31 Q44 14 56 4 Z' fill='" +
        kInk + "'/></g>";
}

// text goes into the markup as it is, so it must hold no XML special characters such as & or <. y
// is the baseline, and anchor is the SVG text-anchor value.
std::string Title(double x, double y, int size, const char* colour, const std::string& text,
                  const char* anchor = "start")
{
    return "<text x='" + std::to_string(x) + "' y='" + std::to_string(y) +
        "' font-family='DejaVu Sans, sans-serif' font-size='" + std::to_string(size) + "' fill='" + colour +
        "' text-anchor='" + anchor + "'>" + text + "</text>";
}

std::string Background(int w, int h, bool bands)
{
    // The gradient runs top to bottom (x2 = 0, y2 = 1 in bounding-box units), from white to light
    // grey, under a rect the size of the picture. The id 'bg' is fixed, so one SVG can hold only
    // one Background.
    std::string body =
        "<defs><linearGradient id='bg' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#FFFFFF'/>"
        "<stop offset='1' stop-color='#ECECEC'/></linearGradient></defs>"
        "<rect width='" +
        std::to_string(w) + "' height='" + std::to_string(h) + "' fill='url(#bg)'/>";
    if (bands) {
        // The top band is 8 px high. The bottom band starts at h − 4 so its 4 px end exactly at
        // the lower edge.
        body += "<rect width='" + std::to_string(w) + "' height='8' fill='" + std::string(kRed) + "'/>";
        body += "<rect y='" + std::to_string(h - 4) + "' width='" + std::to_string(w) + "' height='4' fill='#BDBDBD'/>";
    }
    // Faint shelf lines for texture.
    for (int i = 1; i <= 3; ++i) {
        // Lines lie 40, 80 and 120 px above the bottom; for h = 400 that is y = 360, 320 and 280.
        // For h below 120, the higher lines fall outside the view box.
        const int y = h - 40 * i;
        body += "<path d='M0 " + std::to_string(y) + " H" + std::to_string(w) +
            "' stroke='#000' stroke-opacity='0.035' stroke-width='2'/>";
    }
    return body;
}

// A circle of radius 16 at (18, 18) in a 36 x 36 canvas. The 2-px stroke is centred on its edge,
// so it reaches from 1 to 35 and stays inside. inner is drawn over the circle.
std::string Badge(const char* fill, const std::string& inner)
{
    return "<circle cx='18' cy='18' r='16' fill='" + std::string(fill) + "' stroke='white' stroke-width='2'/>" + inner;
}

std::string WhiteGlyph(const std::string& glyph)
{
    // Uses the same 6-unit centring as Icon, but in white with a thicker 2.6 stroke.
    return "<g transform='translate(6 6)' fill='none' stroke='white' stroke-width='2.6' stroke-linecap='round' "
           "stroke-linejoin='round'>" +
        glyph + "</g>";
}

std::string Hand(bool closed)
{
    // Each shape is one closed path in the 32 x 32 cursor canvas; both get the white fill and
    // black outline of the group below.
    const std::string fingers = closed
        ? "<path d='M9 14 Q9 11 12 11 Q14 11 14 13 Q14 10 17 10 Q19 10 19 12 Q19 10 22 10 Q24 10 24 13 L24 20 Q24 27 "
          "18 28 "
          "L14 28 Q9 27 8 22 L7 18 Q7 15 9 14 Z'/>"
        : "<path d='M10 16 L10 7 Q10 5 12 5 Q14 5 14 7 L14 14 L14 4 Q14 2 16 2 Q18 2 18 4 L18 14 L18 5 Q18 3 20 3 Q22 "
          "3 22 5 "
          "L22 15 L22 9 Q22 7 24 7 Q26 7 26 9 L26 20 Q26 28 19 29 L15 29 Q10 28 8 23 L5 17 Q4 14 7 14 Q9 14 10 16 Z'/>";
    return "<g fill='white' stroke='black' stroke-width='1.4' stroke-linejoin='round'>" + fingers + "</g>";
}

// The list is built in the order written. main renders in that order and stops at the first
// failure, so entries after a bad one are not written, while earlier ones have already been
// replaced.
std::vector<Picture> Pictures()
{
    std::vector<Picture> p;
    // These two are mirror images in the 24 box: x becomes 24 − x, so 15 ↔ 9 and 8 ↔ 16. They are
    // used by ui-10 and ui-13.
    const std::string arrowLeft = "<path d='M15 5 L8 12 L15 19'/>";
    const std::string arrowRight = "<path d='M9 5 L16 12 L9 19'/>";

    // Forms.
    p.push_back({"sys-007.pak", 592, 400,
                 Background(592, 400, true) + Logo(232, 70, 2.0) +
                     Title(296, 230, 34, kInk, "Quillby E-Library", "middle") +
                     Title(296, 260, 14, "#777777", "Your books, on your desk", "middle")});
    // The card is inset 1 px so its 2-px stroke stays inside 366 x 228. The red strip over its top
    // edge uses a smaller corner radius.
    p.push_back({"sys-006.pak", 366, 228,
                 "<rect x='1' y='1' width='364' height='226' rx='10' fill='white' stroke='#BDBDBD' stroke-width='2'/>"
                 "<rect x='1' y='1' width='364' height='8' rx='4' fill='" +
                     std::string(kRed) + "'/>" + Logo(20, 22, 0.6)});
    // The panel is centred across the width: (592 − 330) / 2 = 131. It ends at y 116 + 242 = 358.
    p.push_back({"sys-001.pak", 592, 401,
                 Background(592, 401, true) + Logo(22, 18, 0.7) +
                     "<rect x='131' y='116' width='330' height='242' rx='8' fill='white' fill-opacity='0.85' "
                     "stroke='#DDDDDD'/>"});
    // The rule runs from x 16 to 575, leaving 16 px on each side of the 591 width.
    p.push_back({"sys-002.pak", 591, 399,
                 Background(591, 399, true) + Logo(40, 50, 1.5) + Title(150, 110, 30, kInk, "Quillby E-Library") +
                     "<path d='M16 196 H575' stroke='" + std::string(kRed) + "' stroke-width='2'/>"});

    // Shelf header and buttons.
    p.push_back({"ui-01.dat", 400, 86, Logo(16, 14, 0.9) + Title(80, 54, 26, kInk, "Quillby E-Library")});
    // Four 9 x 9 squares at 4 and 17 on each axis: 4 + 9 = 13, a 4-px gap, then 17 + 9 = 26,
    // leaving 4 px margins in 30 px. They are drawn directly, not through Icon, since the canvas
    // is 30 and not 36.
    p.push_back(
        {"ui-02.dat", 30, 30,
         "<g fill='" + std::string(kInk) +
             "'><rect x='4' y='4' width='9' height='9' rx='1'/><rect x='17' y='4' width='9' height='9' rx='1'/>"
             "<rect x='4' y='17' width='9' height='9' rx='1'/><rect x='17' y='17' width='9' height='9' rx='1'/></g>"});
    // Three rows at y 7, 15 and 23, each a short dash (x 5 to 7) and a long line (x 11 to 25),
    // drawn directly in the 30-px canvas.
    p.push_back({"ui-03.dat", 30, 30,
                 "<g stroke='" + std::string(kInk) +
                     "' stroke-width='2.6' stroke-linecap='round'><path d='M5 7 H7 M11 7 H25 M5 15 H7 M11 15 H25 M5 23 "
                     "H7 M11 23 H25'/></g>"});
    // Passes the accent colour to Icon; tool-bar icons without a colour argument get kInk.
    p.push_back({"ui-04.dat", 36, 36,
                 Icon("<path d='M4 8 H20 L19 21 H5 Z'/><path d='M8 8 V6 Q8 2 12 2 Q16 2 16 6 V8'/>", kRed)});
    p.push_back({"ui-05.dat", 36, 36,
                 Icon("<path d='M19 8 A8 8 0 0 0 5 10'/><path d='M19 3 V8 H14'/><path d='M5 16 A8 8 0 0 0 19 "
                      "14'/><path d='M5 21 V16 H10'/>")});
    // A circle of radius 7 at (13, 13) and a line from (18, 18) to (25, 25), drawn directly in the
    // 30-px canvas.
    p.push_back({"ui-06.dat", 30, 30,
                 "<g fill='none' stroke='" + std::string(kInk) +
                     "' stroke-width='2.4' stroke-linecap='round'><circle cx='13' cy='13' r='7'/><path d='M18 18 L25 "
                     "25'/></g>"});

    // Reader tool bar.
    p.push_back({"ui-07.dat", 36, 36, Icon("<path d='M10 5 L3 12 L10 19'/><path d='M3 12 H21'/>")});
    p.push_back({"ui-08.dat", 36, 36,
                 Icon("<rect x='6' y='3' width='12' height='18' rx='1'/><path d='M9 8 H15 M9 12 H15 M9 16 H13'/>")});
    p.push_back(
        {"ui-09.dat", 36, 36,
         Icon("<rect x='1' y='4' width='10' height='16' rx='1'/><rect x='13' y='4' width='10' height='16' rx='1'/>")});
    p.push_back({"ui-10.dat", 36, 36, Icon(arrowLeft)});
    // ui-11 and ui-12 mirror each other about x = 12 in the same way as the two arrows.
    p.push_back({"ui-11.dat", 36, 36, Icon("<path d='M12 5 L5 12 L12 19 M19 5 L12 12 L19 19'/>")});
    p.push_back({"ui-12.dat", 36, 36, Icon("<path d='M5 5 L12 12 L5 19 M12 5 L19 12 L12 19'/>")});
    p.push_back({"ui-13.dat", 36, 36, Icon(arrowRight)});
    // ui-14 and ui-15 are the same shape with x and y swapped.
    p.push_back({"ui-14.dat", 36, 36, Icon("<path d='M2 12 H22 M6 8 L2 12 L6 16 M18 8 L22 12 L18 16'/>")});
    p.push_back({"ui-15.dat", 36, 36, Icon("<path d='M12 2 V22 M8 6 L12 2 L16 6 M8 18 L12 22 L16 18'/>")});
    p.push_back({"ui-16.dat", 36, 36, Icon("<path d='M3 9 V3 H9 M15 3 H21 V9 M21 15 V21 H15 M9 21 H3 V15'/>")});
    // ui-17 and ui-18 differ only by the vertical stroke M10 7 V13.
    p.push_back(
        {"ui-17.dat", 36, 36, Icon("<circle cx='10' cy='10' r='7'/><path d='M15 15 L21 21 M7 10 H13 M10 7 V13'/>")});
    p.push_back({"ui-18.dat", 36, 36, Icon("<circle cx='10' cy='10' r='7'/><path d='M15 15 L21 21 M7 10 H13'/>")});
    // The four corner marks of ui-16 turned so that each corner lies at 9 or 15, drawn in white.
    // ui-28 has the same path and colour.
    p.push_back(
        {"ui-19.dat", 36, 36, Icon("<path d='M9 3 V9 H3 M21 9 H15 V3 M15 21 V15 H21 M3 15 H9 V21'/>", "#FFFFFF")});
    // ui-20 and ui-21 repeat the ui-15 and ui-14 shapes in white.
    p.push_back({"ui-20.dat", 36, 36, Icon("<path d='M12 2 V22 M8 6 L12 2 L16 6 M8 18 L12 22 L16 18'/>", "#FFFFFF")});
    p.push_back({"ui-21.dat", 36, 36, Icon("<path d='M2 12 H22 M6 8 L2 12 L6 16 M18 8 L22 12 L18 16'/>", "#FFFFFF")});
    // A 48-px translucent circle with radius 22 centred at 24. ui-29 has the chevron mirrored
    // about x = 24: 27 ↔ 21 and 17 ↔ 31.
    p.push_back({"ui-22.dat", 48, 48,
                 "<circle cx='24' cy='24' r='22' fill='#000' fill-opacity='0.45'/>"
                 "<path d='M27 14 L17 24 L27 34' fill='none' stroke='white' stroke-width='3.2' stroke-linecap='round' "
                 "stroke-linejoin='round'/>"});
    // The same row pattern as ui-03, but in the 24 box through Icon.
    p.push_back({"ui-23.dat", 36, 36, Icon("<path d='M3 5 H5 M9 5 H21 M3 12 H5 M9 12 H21 M3 19 H5 M9 19 H21'/>")});
    p.push_back({"ui-24.dat", 36, 36,
                 Icon("<circle cx='12' cy='12' r='4.5'/><path d='M12 1 V4 M12 20 V23 M1 12 H4 M20 12 H23 M4 4 L6 6 M18 "
                      "18 L20 20 M4 20 L6 18 M18 6 L20 4'/>")});
    p.push_back({"ui-25.dat", 36, 36, Icon("<path d='M20 15 A9 9 0 1 1 10 3 A7 7 0 0 0 20 15 Z'/>")});
    p.push_back({"ui-26.dat", 36, 36,
                 "<circle cx='18' cy='18' r='12' fill='#E8D5B0' stroke='#8A6A3A' stroke-width='2.2'/>"
                 "<text x='18' y='23.5' font-family='DejaVu Sans, sans-serif' font-size='15' fill='#6B4E22' "
                 "text-anchor='middle'>S</text>"});
    p.push_back({"ui-27.dat", 36, 36,
                 Icon("<rect x='3' y='2' width='18' height='20' rx='1.5'/><path d='M7 7 H17 M7 11 H17 M7 15 H13'/>")});
    p.push_back(
        {"ui-28.dat", 36, 36, Icon("<path d='M9 3 V9 H3 M21 9 H15 V3 M15 21 V15 H21 M3 15 H9 V21'/>", "#FFFFFF")});
    p.push_back({"ui-29.dat", 48, 48,
                 "<circle cx='24' cy='24' r='22' fill='#000' fill-opacity='0.45'/>"
                 "<path d='M21 14 L31 24 L21 34' fill='none' stroke='white' stroke-width='3.2' stroke-linecap='round' "
                 "stroke-linejoin='round'/>"});
    p.push_back({"ui-30.dat", 36, 36, Icon("<path d='M13 2 L5 13 H11 L10 22 L19 10 H13 Z'/>", kRed)});
    // The outer translate(12 27) plus Icon's own translate(6 6) put the 24 box at x 18 to 42 and y
    // 33 to 57; (90 − 24) / 2 = 33 centres it on the 90-high card. The shape is the one used by
    // ui-30.
    p.push_back({"ui-31.dat", 390, 90,
                 "<rect x='1' y='1' width='388' height='88' rx='8' fill='#FFFDF2' stroke='#D9C98A' stroke-width='2'/>"
                 "<g transform='translate(12 27)'>" +
                     Icon("<path d='M13 2 L5 13 H11 L10 22 L19 10 H13 Z'/>", kRed) + "</g>" +
                     Title(60, 40, 16, kInk, "Pages slow to turn?") +
                     Title(60, 64, 13, "#666666", "Switch to Lite Mode from the tool bar.")});
    // A circle of radius 10 at 11 leaves 1 px on each side of the 22-px canvas.
    p.push_back({"ui-32.dat", 22, 22,
                 "<circle cx='11' cy='11' r='10' fill='#9E9E9E'/><path d='M7 7 L15 15 M15 7 L7 15' stroke='white' "
                 "stroke-width='2.2' stroke-linecap='round'/>"});

    // Cover state pictures.
    p.push_back({"ui-33.dat", 36, 36, Badge(kRed, WhiteGlyph("<path d='M12 5 V17 M7 12 L12 17 L17 12'/>"))});
    p.push_back({"ui-34.dat", 36, 36, Badge("#616161", WhiteGlyph("<path d='M7 7 L17 17 M17 7 L7 17'/>"))});
    p.push_back({"ui-35.dat", 36, 36, Badge("#2E7D32", WhiteGlyph("<path d='M6 12 L10 16 L18 8'/>"))});
    p.push_back({"ui-36.dat", 36, 36,
                 Badge(kRed,
                       "<text x='18' y='22' font-family='DejaVu Sans, sans-serif' font-weight='bold' font-size='10' "
                       "fill='white' text-anchor='middle'>NEW</text>")});
    // The text is set at font size 7, against 10 for NEW.
    p.push_back({"ui-37.dat", 36, 36,
                 Badge("#F9A825",
                       "<text x='18' y='21.5' font-family='DejaVu Sans, sans-serif' font-weight='bold' font-size='7' "
                       "fill='white' text-anchor='middle'>SAMPLE</text>")});
    p.push_back({"ui-38.dat", 36, 36,
                 Badge("#1565C0",
                       WhiteGlyph("<path d='M18 9 A7 7 0 0 0 6 10'/><path d='M18 4 V9 H13'/><path d='M6 15 A7 7 0 0 0 "
                                  "18 14'/><path d='M6 20 V15 H11'/>"))});
    p.push_back({"ui-41.dat", 36, 36,
                 Badge("#616161",
                       WhiteGlyph("<path d='M3 9 Q12 1 21 9 M6 13 Q12 8 18 13 M10 17 Q12 15.5 14 17 M4 4 L20 20'/>"))});
    // The second segment is only 0.5 long, so with round caps of width 2.6 it shows as a dot below
    // the bar.
    p.push_back({"ui-42.dat", 36, 36, Badge("#C62828", WhiteGlyph("<path d='M12 5 V14 M12 18.5 V19'/>"))});
    // At scale 1 and x 30, the logo spans x 34 to 90 on the 120-wide cover. Its centre, 62, is
    // where the middle-anchored caption is placed.
    p.push_back({"ui-43.dat", 120, 170,
                 "<rect x='1' y='1' width='118' height='168' rx='3' fill='#F5F5F5' stroke='#BDBDBD' stroke-width='2'/>"
                 "<rect x='1' y='1' width='10' height='168' fill='#E0E0E0'/>" +
                     Logo(30, 50, 1.0) + Title(62, 140, 11, "#9E9E9E", "Quillby", "middle")});

    // The shelf's plank and its two end pieces. The plank is shaded top to bottom only, so it
    // stretches to any row width unchanged; the ends stand 84 high and meet it at their inner edge.
    const std::string wood = "#9A6A3A";
    const std::string woodDark = "#6F4A26";
    p.push_back({"ui-44.dat", 44, 84,
                 "<path d='M14 0 H44 V84 H4 Q0 84 0 80 V60 Q8 56 14 48 Z' fill='" + woodDark +
                     "'/><rect x='18' y='4' width='22' height='76' fill='" + wood + "'/>"});
    // Three bands of 4, 21 and 6 px, 31 in all. They vary only down the picture, so every column
    // is alike.
    p.push_back({"ui-45.dat", 160, 31,
                 "<rect width='160' height='4' fill='#C9955C'/><rect y='4' width='160' height='21' fill='" + wood +
                     "'/><rect y='25' width='160' height='6' fill='" + woodDark + "'/>"});
    // Mirrors ui-44 about x = 22: 44 − 14 = 30, 44 − 4 = 40, and the inner rect at 44 − (18 + 22)
    // = 4.
    p.push_back({"ui-46.dat", 44, 84,
                 "<path d='M30 0 H0 V84 H40 Q44 84 44 80 V60 Q36 56 30 48 Z' fill='" + woodDark +
                     "'/><rect x='4' y='4' width='22' height='76' fill='" + wood + "'/>"});

    // Auto-scroll cursor of the book view (middle button): its hot spot (15, 15) is the centre dot.
    p.push_back({"ui-47.dat", 32, 32,
                 "<g transform='translate(15.5 15.5)'>"
                 "<circle r='13' fill='white' fill-opacity='0.92' stroke='" +
                     std::string(kInk) +
                     "' stroke-width='1.6'/>"
                     "<path d='M0 -10 L-4.5 -4.5 H4.5 Z M0 10 L-4.5 4.5 H4.5 Z' fill='" +
                     std::string(kInk) +
                     "'/>"
                     "<circle r='2' fill='" +
                     std::string(kRed) + "'/></g>"});

    // Login settings button.
    p.push_back({"ui-48.dat", 25, 25,
                 "<g transform='translate(12.5 12.5)' fill='none' stroke='" + std::string(kInk) +
                     "' stroke-width='2'>"
                     "<circle r='3.5'/><path d='M0 -10 V-7 M0 7 V10 M-10 0 H-7 M7 0 H10 M-7 -7 L-5 -5 M5 5 L7 7 M-7 7 "
                     "L-5 5 M5 -5 L7 -7'/>"
                     "<circle r='6.5'/></g>"});

    // Cursors of the shelf: open and closed hand.
    p.push_back({"Cursor/openhand.cur", 32, 32, Hand(false)});
    // These files keep the .cur name, but Render writes PNG data for every picture whatever its
    // extension.
    p.push_back({"Cursor/closedhand.cur", 32, 32, Hand(true)});
    return p;
}

// Returns false if the SVG does not parse or the image cannot be saved. Otherwise it returns the
// result of the final rename.
bool Render(const Picture& picture, const QString& folder)
{
    // isValid is false when the SVG text does not parse, so a malformed body stops the run here.
    const QByteArray svg = QByteArray::fromStdString(Svg(picture.width, picture.height, picture.body));
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "invalid SVG for %s\n", picture.name.c_str());
        return false;
    }
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    // A QImage made with a size starts with uninitialised pixels, so it must be cleared before the
    // SVG is drawn over it.
    image.fill(Qt::transparent);
    {
        // The painter is scoped so that painting has ended before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        renderer.render(&painter);
    }
    const QString path = folder + QLatin1Char('/') + QString::fromStdString(picture.name);
    // Creates subfolders named in the picture's name, such as Cursor, under the output folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The image is written to a .tmp file first, so a failed save leaves the existing file in
    // place.
    const QString temporary = path + QStringLiteral(".tmp");
    if (!image.save(temporary, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(temporary));
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(path);
    return QFile::rename(temporary, path);
}

}  // namespace

// Exits with 2 on wrong usage, 1 at the first picture that fails, and 0 once all are written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <system folder>\n", argv[0]);
        return 2;
    }
    // Built before any rendering, since QPainter's text drawing uses the font system, which needs
    // a QGuiApplication.
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The vector returned by Pictures() is kept alive for the whole loop by the range-for.
    for (const Picture& picture : Pictures()) {
        if (!Render(picture, folder))
            return 1;
    }
    return 0;
}
